/*
 * Builds the archive query window: a bar of two date edits, two pattern edits and two buttons
 * above a read-only grid bound to the ArchiveQuery's data set. Refresh runs the query on the
 * session's database and remembers the criteria it used. Print hands those remembered criteria and
 * the grid's sort order to a BackgroundExport, which reruns the query on its own connection and
 * paints the result to the printer. Each new showing resets the dates, and closing the window
 * closes the result.
 */
#include "archive/gui/archivequerywindow.h"
#include <QProgressBar>
#include <QPrinter>
#include "store/errors.h"
#include "widgets/backgroundexport.h"
#include "widgets/dialogs.h"
#include "widgets/gridview.h"
#include "widgets/qttranslation.h"
#include "session/session.h"
#include "archive/gui/archiveprint.h"
#include "store/datetexts.h"
#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Carries the year, month and day only; the query's bounds use the date part alone.
DateTime toDateTime(const QDate& d) { return DateTime::fromParts(d.year(), d.month(), d.day()); }

} // namespace

ArchiveQueryWindow::ArchiveQueryWindow(Session& session, QWidget* parent) : QWidget(parent, Qt::Window), m_session(session)
{
    setObjectName(QStringLiteral("fcx"));
    setWindowTitle(QStringLiteral("考勤查询"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    resize(503, 341);
    move(275, 183);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildBar();

    const auto centred = Qt::AlignCenter;
    m_model = new DataSetModel(&m_query.dataSet(),
                               {{"bm", QStringLiteral("部门"), 47, true, centred},
                                {"xm", QStringLiteral("姓名"), 56, true, centred},
                                {"ygbh", QStringLiteral("编号"), 79, true, centred},
                                {"dksj", QStringLiteral("打卡时间"), 121, true, centred},
                                {"bz", QStringLiteral("备注"), 88, true, centred},
                                {"js", QStringLiteral("计数"), 64, true, centred}},
                               this);
    // The archive is only searched here; records enter it through the move-out alone.
    m_model->setReadOnly(true);
    m_grid = new GridView(m_model, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    // On top of the read-only model, the view itself never opens an editor.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->enableTitleSort(&m_session);
    layout->addWidget(m_grid, 1);
}

void ArchiveQueryWindow::buildBar()
{
    auto* bar = new QFrame(this);
    bar->setFixedHeight(50);
    layout()->addWidget(bar);

    // Left to right; each control at its designed place unless the one before
    // it needed more room, and at its designed width unless its widest text
    // needs more in the window's font.
    int right = 0;
    // Example: the end edit ends at 120 + 79 = 199, so the name label keeps its designed left of
    // 205, since 205 > 199 + 4. The name edit, also designed at 205, then lands 4 pixels past the
    // label's right edge.
    auto place = [&right](QWidget* w, int left, int top, int width, int height, bool fitHint = true) {
        // right is 0 only before the first control, so that control keeps its designed left.
        left = std::max(left, right == 0 ? left : right + 4);
        // A designed width of 0, as for the two labels, becomes the width of the label's own text.
        if (fitHint) width = std::max(width, w->sizeHint().width());
        w->setGeometry(left, top, width, height);
        right = left + width;
    };
    auto dateEdit = [bar](const char* name, const char* hint) {
        auto* e = new QDateEdit(bar);
        e->setObjectName(QLatin1String(name));
        e->setCalendarPopup(true);
        e->setLocale(QtTranslation::chineseLocale());
        e->setDisplayFormat(DateTexts::shortDateFormat());
        e->setToolTip(QString::fromUtf8(hint));
        // The widest date it will show, e.g. "2026-11-30".
        e->setDate(QDate(2026, 12, 28));
        return e;
    };
    auto label = [bar](const QString& text) { return new QLabel(text, bar); };
    m_start = dateEdit("DateTimePicker1", "起始日期");
    place(m_start, 8, 14, 78, 21);
    QLabel* arrows = label(QStringLiteral(">>>"));
    place(arrows, 94, 14, 24, 21);
    m_end = dateEdit("DateTimePicker2", "结束日期");
    place(m_end, 120, 14, 79, 21);

    auto patternEdit = [bar](const char* name, const char* hint) {
        auto* e = new QLineEdit(QStringLiteral("%"), bar);
        e->setObjectName(QLatin1String(name));
        e->setToolTip(QString::fromUtf8(hint));
        return e;
    };
    // Short labels name the two patterns; the hints alone were not enough.
    m_nameLabel = label(QStringLiteral("姓名"));
    place(m_nameLabel, 205, 14, 0, 21);
    m_name = patternEdit("Edit3", "姓名");
    // fitHint false keeps each pattern edit exactly 57 pixels wide.
    place(m_name, 205, 14, 57, 21, false);
    m_numberLabel = label(QStringLiteral("编号"));
    place(m_numberLabel, 269, 14, 0, 21);
    m_number = patternEdit("Edit4", "员工编号");
    place(m_number, 269, 14, 57, 21, false);
    m_nameLabel->setBuddy(m_name);
    m_numberLabel->setBuddy(m_number);

    auto button = [bar](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), bar);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    m_refresh = button("Button1", "刷新");
    place(m_refresh, 331, 11, 75, 28);
    m_print = button("Button2", "打印");
    place(m_print, 411, 11, 75, 28);
    // While a print runs, its bar and "停止" stand where the buttons were.
    m_export = new BackgroundExport(this, m_session.databasePath(), {m_refresh, m_print});
    // Each export widget copies the geometry of the button it covers, so this step must follow the
    // placing of both buttons.
    for (auto [w, over] : {std::pair<QWidget*, QWidget*>{m_export->progressBar(), m_refresh}, {m_export->stopButton(), m_print}}) {
        w->setParent(bar);
        w->setGeometry(over->geometry());
        w->hide();
    }
    connect(m_refresh, &QPushButton::clicked, this, &ArchiveQueryWindow::refresh);
    connect(m_print, &QPushButton::clicked, this, &ArchiveQueryWindow::print);
    // The window grows only when the bar would not fit its designed width.
    resize(std::max(width(), right + 8), height());
}

ArchiveCriteria ArchiveQueryWindow::criteria() const
{
    return {toDateTime(m_start->date()), toDateTime(m_end->date()), m_name->text(), m_number->text()};
}

void ArchiveQueryWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Restoring from the task bar is no new showing.
    if (!e->spontaneous()) resetDates();
}

void ArchiveQueryWindow::closeEvent(QCloseEvent* e)
{
    // Closing the window releases the result's data set.
    closeQuery();
    QWidget::closeEvent(e);
}

void ArchiveQueryWindow::resetDates()
{
    const QDate today = QDate::currentDate();
    // A new showing offers the last 30 days through today.
    m_start->setDate(today.addDays(-30));
    m_end->setDate(today);
}

void ArchiveQueryWindow::closeQuery() { m_query.close(); }

void ArchiveQueryWindow::refresh()
{
    guarded(this, [this] {
        const ArchiveCriteria c = criteria();
        m_query.run(m_session.db(), c);
        // Set only after run returns, so a failed query leaves the criteria of the last good
        // result for printing.
        m_shown = c;
    });
}

void ArchiveQueryWindow::print()
{
    guarded(this, [this] {
        // The source's pointer is moved into a shared_ptr so the worker lambda can keep the
        // printer alive after print returns.
        std::shared_ptr<QPrinter> printer(m_printerSource().release());
        // A source that yields no printer refuses the command before any work is started.
        if (!printer) throw CommandRefused(QStringLiteral("没有默认打印机，无法打印“考勤查询”。"));
        ArchivePrint::setUp(*printer);
        // The result as shown, asked again on the worker's own connection, in the shown order.
        const bool shown = m_query.dataSet().isOpen();
        const ArchiveCriteria criteria = m_shown;
        // The grid's current sort, applied again after the rerun so the pages follow the order on
        // screen; an empty value keeps the statement's own order.
        const QString order = m_query.dataSet().sortSpec();
        m_export->startOnConnection(QString(), QString(),
                                    [printer, shown, criteria, order](Database& db, const QString&, const WorkCheck& check) {
                                        ArchiveQuery query;
                                        if (shown) {
                                            query.run(db, criteria);
                                            if (!order.isEmpty()) query.dataSet().sort(order);
                                        }
                                        try {
                                            ArchivePrint::paint(*printer, query.dataSet(), check);
                                        } catch (const WorkStopped&) {
                                            // QPrinter::abort cancels the job before the stop is
                                            // passed on.
                                            printer->abort();
                                            throw;
                                        }
                                    });
    });
}

bool ArchiveQueryWindow::isPrinting() const { return m_export->isRunning(); }
void ArchiveQueryWindow::waitForPrint() { m_export->waitForEnd(); }
