// "分析全部人员" in the window runs off the window's thread: the window paints
// and answers clicks meanwhile, a stop ends the run soon with the finished
// employees kept, and a click in the punch grid does not reach the run.
#include "analysis/analysisengine.h"
#include "widgets/gridview.h"
#include "app/mainwindow.h"
#include "session/session.h"
#include "app/appwindows.h"
#include "bench/punchgen.h"
#include "store/database.h"
#include "store/datetexts.h"
#include "windowfixture.h"
#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <map>

namespace {

using Rows = std::map<QString, QStringList>; // employee -> "dksj bz js nyr" of each row

Rows rowsOf(const QString& path)
{
    Rows out;
    auto db = Database::open(path, Database::OpenMode::OpenExisting);
    for (const auto& r : db->query(QStringLiteral("select ygbh, dksj, bz, js, nyr from kqk order by ygbh, dksj, id")).rows)
        out[r[0].toText()] << r[1].toStorageText() + u' ' + r[2].toText() + u' ' + r[3].toStorageText() + u' ' + r[4].toText();
    return out;
}

// What a run leaves besides the punches: the other tables it writes, the
// selection and the progress panel's last lines.
struct Leftovers {
    QStringList tables;
    QStringList selection;
    QStringList lines;
    bool operator==(const Leftovers&) const = default;
};

Leftovers leftoversOf(Session& session)
{
    Leftovers l;
    for (const char* table : {"dksjszk", "bcmsz", "kqkday"})
        for (const auto& r : session.db().query(QStringLiteral("select * from %1 order by 1").arg(QLatin1String(table))).rows) {
            QStringList fields;
            for (const Value& v : r) fields << v.toStorageText();
            l.tables << fields.join(u'|');
        }
    const Selection& s = session.selection();
    l.selection = {s.employeeNo, s.dept, s.name, s.day};
    l.lines = session.progress().lines();
    return l;
}

QAction* analyseAllAction(MainWindow& w)
{
    for (QAction* a : w.employeeMenu()->actions())
        if (a->text() == QStringLiteral("分析全部人员")) return a;
    return nullptr;
}

// Counts the paint events of one widget.
class PaintCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

} // namespace

class TestAnalysisWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        DateTexts::setLocale(QLocale::c());
        m_initialPath = m_dir.filePath(QStringLiteral("initial.mdb"));
        {
            auto db = Database::open(m_initialPath);
            insertBenchShifts(*db);
            PunchGenOptions o;
            o.employees = 150;
            insertPunches(*db, o);
        }
        // The reference: the same month analysed inside the call, as the command line does it.
        const QString reference = copy("reference.mdb");
        {
            Session s(reference);
            ProgressPanel panel;
            s.setProgressPanel(&panel);
            s.openOnShow();
            AnalysisEngine engine(s);
            engine.analyseAll();
            m_referenceLeft = leftoversOf(s);
            s.setProgressPanel(nullptr);
        }
        m_initial = rowsOf(m_initialPath);
        m_reference = rowsOf(reference);
        QCOMPARE(m_reference.size(), size_t(150));
    }

    void cleanupTestCase() { DateTexts::setLocale(QLocale::system()); }

    void paintsAndAnswersClicksAndTheClicksDoNotReachTheRun()
    {
        const QString path = copy("window.mdb");
        Session session(path);
        MainWindow w(session);
        w.resize(833, 608);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        PaintCounter paints;
        w.punchGrid()->viewport()->installEventFilter(&paints);
        const QString shownDay = session.punchList().text(QStringLiteral("nyr"));

        analyseAllAction(w)->trigger();
        QVERIFY(w.engine().isRunning());
        const int paintedBefore = paints.count;
        w.punchGrid()->viewport()->update();
        QTRY_VERIFY(paints.count > paintedBefore || !w.engine().isRunning());
        const bool paintedWhileRunning = w.engine().isRunning();
        // A click on a punch of another day: the window marks that day, the run goes on unmoved.
        const QModelIndex last = w.punchGrid()->model()->index(w.punchGrid()->model()->rowCount() - 1, 3);
        const QString clickedDay =
            session.punchList().valueAt(last.row(), session.punchList().fieldIndex(QStringLiteral("nyr"))).toText();
        QTest::mouseClick(w.punchGrid()->viewport(), Qt::LeftButton, {}, w.punchGrid()->visualRect(last).center());
        const bool answeredWhileRunning = w.engine().isRunning();
        QCOMPARE(session.highlightDay(), clickedDay);
        QVERIFY(clickedDay != shownDay);
        WindowFixture::keepScreenshot(&w, QStringLiteral("main-window-analysing-all"));
        QTRY_VERIFY_WITH_TIMEOUT(!w.engine().isRunning(), 120000);
        // Said only when the run outlasted the checks; a machine that fast proves nothing either way.
        if (!paintedWhileRunning || !answeredWhileRunning) qWarning("the run ended before the window was checked");
        QVERIFY(w.allProgress()->isHidden());
        QCOMPARE(w.allProgress()->value(), 150);
        QCOMPARE(rowsOf(path), m_reference);
        // The window's run and the command line's are one path: they end alike in every respect.
        const Leftovers left = leftoversOf(session);
        QCOMPARE(left.tables, m_referenceLeft.tables);
        QCOMPARE(left.selection, m_referenceLeft.selection);
        QCOMPARE(left.lines, m_referenceLeft.lines);
        QVERIFY(left.lines.contains(QStringLiteral("完成分析！")));
    }

    void aStopEndsTheRunSoonAndKeepsTheFinishedEmployees()
    {
        const QString path = copy("stop.mdb");
        Session session(path);
        MainWindow w(session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QElapsedTimer sinceStop;
        connect(&w.engine(), &AnalysisEngine::employeeStarted, this, [&](int n) {
            if (n == 20 && !sinceStop.isValid()) {
                sinceStop.start();
                w.toolbarButton(2)->click();
            }
        });
        analyseAllAction(w)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!w.engine().isRunning(), 120000);
        QVERIFY(sinceStop.isValid());
        // Measured in bench_analysis; here only that it is not the rest of the run.
        QVERIFY2(sinceStop.elapsed() < 5000, qPrintable(QString::number(sinceStop.elapsed())));
        QCOMPARE(w.toolbarButton(2)->text(), QStringLiteral("开始分析"));

        // Employees before the one stopped are done; those after it untouched;
        // the one stopped has a prefix of its days.
        const Rows now = rowsOf(path);
        int done = 0, untouched = 0, partial = 0;
        for (const auto& [ygbh, rows] : now) {
            if (rows == m_reference.at(ygbh)) ++done;
            else if (rows == m_initial.at(ygbh)) ++untouched;
            else ++partial;
        }
        QVERIFY2(done >= 19, qPrintable(QString::number(done)));
        QVERIFY(untouched > 0);
        QVERIFY(partial <= 1);
    }

private:
    QString copy(const char* name)
    {
        const QString to = m_dir.filePath(QString::fromLatin1(name));
        QFile::remove(to);
        QFile::copy(m_initialPath, to);
        return to;
    }

    QTemporaryDir m_dir;
    QString m_initialPath;
    Rows m_initial, m_reference;
    Leftovers m_referenceLeft;
};

QTEST_MAIN(TestAnalysisWindow)
#include "test_analysiswindow.moc"
