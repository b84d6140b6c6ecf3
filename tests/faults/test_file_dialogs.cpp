// The program's file dialogs opened and cancelled in the database's folder,
// then an analysis of everyone while another process reads and writes the
// same file. A dialog that peeks into kq.mdb-shm used to release the
// program's locks, and the other process then reset the log index under the
// running analysis (a bus error, or a day half written).
#include "widgets/dialogs.h"
#include "app/mainwindow.h"
#include "analysis/analysisengine.h"
#include "session/session.h"
#include "import/spreadsheetimport.h"
#include "reports/gui/statisticswindow.h"
#include "store/database.h"
#include "store/datetexts.h"
#include "windowfixture.h"
#include <QFileDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Cancels the next file dialog once it has had time to list the folder
// (file types and icons are read in the dialog's own thread).
void cancelNextFileDialog(QStringList& seen)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll->deleteLater();
        seen << dialog->windowTitle();
        QTimer::singleShot(1500, dialog, [dialog] {
            WindowFixture::keepScreenshot(dialog, QStringLiteral("file-dialog"));
            dialog->reject();
        });
    });
    poll->start(50);
}

// Whether any open-file-description or process lock covers the byte, as seen
// from a description of our own (which conflicts with both kinds).
bool lockedByAnyone(const QString& file, off_t byte)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR);
    if (fd < 0) return false;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = byte;
    probe.l_len = 1;
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

} // namespace

class TestFileDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        DateTexts::setLocale(QLocale::c());
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path()); // the dialogs open on the working folder, as the program's do
        m_path = m_dir.filePath(QStringLiteral("kq.mdb"));
        Session loader(m_path);
        WindowFixture::insertSampleShifts(loader.db());
        SpreadsheetImport::run(loader, QStringLiteral(TV_SOURCE_DIR "/samples/2010-11.xls"));
    }

    void dialogsThenAnalysisBesideAnotherProcess()
    {
        Dialogs::setScripted(true);
        Session session(m_path);
        MainWindow w(session);
        createSecondaryWindows(w.windows(), session);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY2(lockedByAnyone(m_path + QStringLiteral("-shm"), 128), "the program holds the log index");

        QStringList seen;
        Dialogs::setScripted(false);
        cancelNextFileDialog(seen);
        w.importData();
        w.showStatistics();
        auto* stats = qobject_cast<StatisticsWindow*>(w.windows().statistics);
        QVERIFY(stats);
        cancelNextFileDialog(seen);
        stats->exportPdfButton()->click();
        cancelNextFileDialog(seen);
        stats->exportXlsxButton()->click();
        stats->close();
        Dialogs::setScripted(true);
        QCOMPARE(seen, (QStringList{"导入数据", "导出PDF", "导出Excel"}));
        // The lock on the index's "in use" byte must survive the dialogs.
        QVERIFY2(lockedByAnyone(m_path + QStringLiteral("-shm"), 128), "the dialogs released the program's lock");

        QProcess neighbour;
        neighbour.setWorkingDirectory(m_dir.path());
        neighbour.start(QStringLiteral("sh"),
                        {QStringLiteral("-c"),
                         QStringLiteral("while kill -0 $PPID 2>/dev/null; do \"$0\" sql 'select count(*) from kqk where js=0' >/dev/null; "
                                        "\"$0\" sql \"insert into kqkend (bm,xm,ygbh,dksj,nyr) values "
                                        "('邻居','邻居','9999','2010-12-01 08:00:00','x')\" >/dev/null; done"),
                         QStringLiteral(TV_CLI)});
        QVERIFY(neighbour.waitForStarted());
        // The analysis is short: start it only once the neighbour is writing.
        auto neighbourRows = [this] {
            return Database::open(m_path)->scalar(QStringLiteral("select count(*) from kqkend where ygbh='9999'")).toInt();
        };
        QTRY_VERIFY_WITH_TIMEOUT(neighbourRows() > 0, 60000);
        QAction* all = nullptr;
        for (QAction* a : w.employeeMenu()->actions())
            if (a->text() == QStringLiteral("分析全部人员")) all = a;
        QVERIFY(all);
        const qint64 before = neighbourRows();
        all->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!w.engine().isRunning(), 300000);
        QCOMPARE(w.toolbarButton(2)->text(), QStringLiteral("开始分析"));
        QTRY_VERIFY_WITH_TIMEOUT(neighbourRows() > before, 60000); // it went on writing beside the run
        neighbour.kill();
        neighbour.waitForFinished();

        auto db = Database::open(m_path);
        QCOMPARE(db->scalar(QStringLiteral("PRAGMA integrity_check")).toText(), QStringLiteral("ok"));
        // Every employee-day wholly analysed: no day with an unmarked punch beside marked ones.
        QCOMPARE(db->scalar(QStringLiteral("select count(*) from kqk where js=0 and (bz is null or bz='')")).toInt(), 0);
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

QTEST_MAIN(TestFileDialogs)
#include "test_file_dialogs.moc"
