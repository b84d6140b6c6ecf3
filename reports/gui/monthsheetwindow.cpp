/*
 * A top-level window for the monthly attendance sheet. The month, department, work-week and
 * overtime controls feed MonthSheet::compute. One MonthSheetModel shows the result in two views: a
 * frozen one for the three employee columns and a scrolling one for days and totals, sharing
 * selection and vertical scrolling. Changes to the work week, overtime or a day's kind are stored,
 * then the sheet is recomputed. m_filling stops change signals from storing while code fills the
 * controls. Menus enter makeups and leave, and m_export prints and exports a copy of the sheet.
 */
#include "reports/gui/monthsheetwindow.h"
#include <QCoreApplication>
#include <QProgressBar>
#include "widgets/backgroundexport.h"
#include "widgets/dialogs.h"
#include "session/session.h"
#include "reports/gui/monthsheetmodel.h"
#include "reports/monthsheetreport.h"
#include "reports/monthsheetxlsx.h"
#include "reports/reportrenderer.h"
#include "reports/workcalendar.h"
#include "review/bulkmakeup.h"
#include "review/gui/leavedialog.h"
#include "review/gui/leavelistdialog.h"
#include "review/leaveregister.h"
#include "session/overtimesettings.h"
#include "store/errors.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <set>
#include <utility>

namespace {

// A suffix is added only when the name has none: "report" becomes "report.pdf", while "report.txt"
// is kept as it is.
QString withSuffix(const QString& path, const QString& suffix)
{
    return QFileInfo(path).suffix().isEmpty() ? path + u'.' + suffix : path;
}

// Both views get the same settings, including a fixed row height of 22, so their rows stay level
// side by side.
QTableView* sheetView(QWidget* parent)
{
    auto* v = new QTableView(parent);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->verticalHeader()->setDefaultSectionSize(22);
    v->verticalHeader()->hide();
    v->setWordWrap(false);
    v->setTextElideMode(Qt::ElideNone); // a cell may hold three marks
    return v;
}

} // namespace

MonthSheetWindow::MonthSheetWindow(Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window), m_session(session)
{
    setObjectName(QStringLiteral("fykb"));
    setWindowTitle(QStringLiteral("考勤月报"));
    resize(1100, 560);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("月份："), this));
    m_month = new QDateEdit(this);
    m_month->setObjectName(QStringLiteral("monthPicker"));
    m_month->setDisplayFormat(QStringLiteral("yyyy年M月"));
    m_month->setCalendarPopup(true);
    top->addWidget(m_month);
    top->addWidget(new QLabel(QStringLiteral("部门："), this));
    m_department = new QComboBox(this);
    m_department->setObjectName(QStringLiteral("departmentBox"));
    m_department->setMinimumContentsLength(8);
    top->addWidget(m_department);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("工作日："), this));
    // Box i stands for weekday i + 1, with Monday as 1. showEvent and saveWorkWeek rely on the
    // same numbering.
    for (const char* d : {"一", "二", "三", "四", "五", "六", "日"}) {
        auto* box = new QCheckBox(QString::fromUtf8(d), this);
        m_weekDays << box;
        top->addWidget(box);
        // Toggles made while the controls are being filled from the database are not written back.
        connect(box, &QCheckBox::toggled, this, [this] { if (!m_filling) saveWorkWeek(); });
    }
    top->addSpacing(16);
    // Builds one minutes spin box and adds it to the top row. The caller places the label in front
    // of it.
    auto minutesBox = [this, top](const char* name, int min, int max, const QString& suffix, const QString& tip) {
        auto* box = new QSpinBox(this);
        box->setObjectName(QLatin1String(name));
        box->setRange(min, max);
        box->setSuffix(suffix);
        box->setToolTip(tip);
        top->addWidget(box);
        return box;
    };
    top->addWidget(new QLabel(QStringLiteral("加班满："), this));
    m_overtimeThreshold = minutesBox("overtimeThreshold", 0, OvertimeSettings::MaxThreshold, QStringLiteral(" 分起算"),
                                     QStringLiteral("一天的加班不足这些分钟不计"));
    top->addWidget(new QLabel(QStringLiteral("按"), this));
    m_overtimeUnit = minutesBox("overtimeUnit", 1, OvertimeSettings::MaxUnit, QStringLiteral(" 分取整"),
                                QStringLiteral("加班向下取整到这些分钟的整数倍；1 为按实际分钟"));
    for (QSpinBox* box : {m_overtimeThreshold, m_overtimeUnit}) {
        box->setKeyboardTracking(false); // typing 120 stores 120, not 1 and 12 first
        // Changes that recompute makes to show the sheet's own settings are suppressed by
        // m_filling, so they are not stored again.
        connect(box, &QSpinBox::valueChanged, this, [this] { if (!m_filling) saveOvertime(); });
    }
    top->addStretch(1);
    layout->addLayout(top);

    // This must run after the QVBoxLayout is set on the window, because buildGrid adds the grid to
    // layout(). Running it before the legend puts the grid above the legend.
    buildGrid();

    m_legend = new QLabel(MonthSheet::legendText(), this);
    m_legend->setObjectName(QStringLiteral("legend"));
    layout->addWidget(m_legend);

    auto* buttons = new QHBoxLayout;
    m_leaveList = new QPushButton(QStringLiteral("请假记录"), this);
    m_leaveList->setObjectName(QStringLiteral("leaveListButton"));
    buttons->addWidget(m_leaveList);
    connect(m_leaveList, &QPushButton::clicked, this, &MonthSheetWindow::leaveListClick);
    buttons->addStretch(1);
    m_print = new QPushButton(QStringLiteral("打印"), this);
    m_exportPdf = new QPushButton(QStringLiteral("导出PDF"), this);
    m_exportXlsx = new QPushButton(QStringLiteral("导出Excel"), this);
    m_export = new BackgroundExport(this, m_session.databasePath(), {m_print, m_exportPdf, m_exportXlsx});
    // The export's progress bar and stop button sit in the button row, to the left of the print
    // and export buttons.
    buttons->addWidget(m_export->progressBar());
    buttons->addWidget(m_export->stopButton());
    for (QPushButton* b : {m_print, m_exportPdf, m_exportXlsx}) buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(m_print, &QPushButton::clicked, this, &MonthSheetWindow::printClick);
    connect(m_exportPdf, &QPushButton::clicked, this, &MonthSheetWindow::exportPdfClick);
    connect(m_exportXlsx, &QPushButton::clicked, this, &MonthSheetWindow::exportXlsxClick);
    // Month and department changes only recompute; they store nothing.
    connect(m_month, &QDateEdit::dateChanged, this, [this] { if (!m_filling) recompute(); });
    connect(m_department, &QComboBox::currentIndexChanged, this, [this] { if (!m_filling) recompute(); });
}

void MonthSheetWindow::buildGrid()
{
    // One model serves both views; each view hides the columns that belong to the other.
    m_model = new MonthSheetModel(this);
    auto* grid = new QHBoxLayout;
    grid->setSpacing(0);
    m_frozen = sheetView(this);
    m_frozen->setObjectName(QStringLiteral("frozenView"));
    m_days = sheetView(this);
    m_days->setObjectName(QStringLiteral("dayView"));
    m_frozen->setModel(m_model);
    m_days->setModel(m_model);
    // Sharing the frozen view's selection model makes a selection in either view one selection.
    // The bulk actions read it through m_days.
    m_days->setSelectionModel(m_frozen->selectionModel());
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn); // rows line up with the day view's
    m_days->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_frozen->horizontalHeader()->setFixedHeight(36);
    m_days->horizontalHeader()->setFixedHeight(36);
    // The two scroll bars mirror each other. The loop ends because setValue emits nothing when the
    // value does not change.
    connect(m_days->verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(), &QScrollBar::setValue);
    connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, m_days->verticalScrollBar(), &QScrollBar::setValue);
    // The column count changes with the month and the shown totals, so hiding and widths are
    // redone on every reset. Columns 0 to 2 show only in the frozen view; day columns are 38 wide
    // and total columns 64.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        for (int c = 0; c < m_model->columnCount(); ++c) {
            const bool frozen = c < MonthSheetModel::FirstDayColumn;
            m_frozen->setColumnHidden(c, !frozen);
            m_days->setColumnHidden(c, frozen);
            if (m_model->dayOfColumn(c) >= 0) m_days->setColumnWidth(c, 38);
            else if (!frozen) m_days->setColumnWidth(c, 64);
            else m_frozen->setColumnWidth(c, 64);
        }
        // The width fits the three 64-wide employee columns plus the view's frame on both sides.
        m_frozen->setFixedWidth(3 * 64 + 2 * m_frozen->frameWidth());
    });
    grid->addWidget(m_frozen);
    grid->addWidget(m_days, 1);
    // layout() is the QVBoxLayout created in the constructor; the grid takes the spare height.
    static_cast<QVBoxLayout*>(layout())->addLayout(grid, 1);

    for (QTableView* v : {m_frozen, m_days})
        connect(v, &QAbstractItemView::doubleClicked, this, &MonthSheetWindow::onDoubleClick);

    m_cellMenu = new QMenu(this);
    connect(m_cellMenu->addAction(QStringLiteral("批量补卡…")), &QAction::triggered, this,
            &MonthSheetWindow::bulkMakeupClick);
    connect(m_cellMenu->addAction(QStringLiteral("登记请假…")), &QAction::triggered, this,
            &MonthSheetWindow::registerLeaveClick);
    // The cell menu opens only over the day view, whose selection the two actions read.
    m_days->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_days, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_cellMenu->popup(m_days->viewport()->mapToGlobal(p)); });

    m_dayMenu = new QMenu(this);
    connect(m_dayMenu->addAction(QStringLiteral("设为休息日")), &QAction::triggered, this,
            [this] { setDayKind(m_menuColumn, false); });
    connect(m_dayMenu->addAction(QStringLiteral("设为工作日")), &QAction::triggered, this,
            [this] { setDayKind(m_menuColumn, true); });
    QHeaderView* header = m_days->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint& p) {
        // The clicked column is kept for the two menu actions. The menu opens only over day
        // columns.
        m_menuColumn = header->logicalIndexAt(p);
        if (m_model->dayOfColumn(m_menuColumn) >= 0) m_dayMenu->popup(header->mapToGlobal(p));
    });
}

void MonthSheetWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Spontaneous show events, such as restoring a minimised window, keep the current state. Only
    // the other shows reload the controls.
    if (e->spontaneous()) return;
    guarded(this, [this] {
        Database& db = m_session.db();
        // Done clears m_filling when the lambda leaves, even through an exception, so the change
        // handlers are never left switched off.
        m_filling = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{m_filling};
        // Each such show starts at latestPunchMonth.
        m_month->setDate(latestPunchMonth(db));
        refillDepartments();
        const QList<int> week = WorkCalendar::load(db).workWeek();
        // The stored work week lists weekdays 1 to 7, and box i is checked when i + 1 is in it.
        for (int i = 0; i < 7; ++i) m_weekDays[i]->setChecked(week.contains(i + 1));
        const OvertimeSettings overtime = OvertimeSettings::read(db);
        m_overtimeThreshold->setValue(overtime.thresholdMinutes);
        m_overtimeUnit->setValue(overtime.unitMinutes);
    });
    // Runs once after the fill, outside guarded, even if the fill threw.
    recompute();
}

void MonthSheetWindow::refillDepartments()
{
    // Index 0 is 全部, which stands for no department and is recorded as an empty name.
    const QString current = m_department->currentIndex() > 0 ? m_department->currentText() : QString();
    m_department->clear();
    m_department->addItem(QStringLiteral("全部"));
    m_department->addItems(sheetDepartments(m_session.db()));
    const int i = m_department->findText(current);
    // The earlier department stays selected if it is still listed; otherwise, or when it was 全部,
    // the box falls back to 全部.
    m_department->setCurrentIndex(current.isEmpty() || i < 0 ? 0 : i);
}

void MonthSheetWindow::recompute()
{
    guarded(this, [this] {
        const QDate m = m_month->date();
        // An empty department string computes the sheet for all departments.
        const QString dept = m_department->currentIndex() > 0 ? m_department->currentText() : QString();
        // 500 people by 31 days take well under a second: no worker needed.
        m_model->setSheet(MonthSheet::compute(m_session.db(), m.year(), m.month(), dept));
        // The boxes show what the sheet was counted with, even when another
        // program changed it meanwhile.
        const bool filling = std::exchange(m_filling, true);
        m_overtimeThreshold->setValue(m_model->sheet().overtime().thresholdMinutes);
        m_overtimeUnit->setValue(m_model->sheet().overtime().unitMinutes);
        m_filling = filling;
    });
}

void MonthSheetWindow::saveWorkWeek()
{
    guarded(this, [this] {
        QList<int> days;
        for (int i = 0; i < 7; ++i)
            if (m_weekDays[i]->isChecked()) days << i + 1;
        // The new work week is checked against requireIdle before it is written.
        m_session.requireIdle();
        WorkCalendar::setWorkWeek(m_session.db(), days);
    });
    // recompute runs whether or not the store succeeded.
    recompute();
}

void MonthSheetWindow::saveOvertime()
{
    guarded(this, [this] {
        m_session.requireIdle();
        OvertimeSettings::store(m_session.db(), {m_overtimeThreshold->value(), m_overtimeUnit->value()});
    });
    // If the store failed, recompute puts back the values the sheet was counted with, so the boxes
    // do not show unsaved settings.
    recompute();
}

// column comes from the header menu; a column that is not a day does nothing. workday false marks
// the date as a rest day.
void MonthSheetWindow::setDayKind(int column, bool workday)
{
    const int day = m_model->dayOfColumn(column);
    if (day < 0) return;
    guarded(this, [&] {
        m_session.requireIdle();
        WorkCalendar::setDay(m_session.db(), m_model->sheet().date(day), workday);
    });
    recompute();
}

void MonthSheetWindow::onDoubleClick(const QModelIndex& index)
{
    if (!index.isValid() || !m_selectHandler) return;
    const MonthSheetRow& row = m_model->sheet().rows()[size_t(index.row())];
    const int day = m_model->dayOfColumn(index.column());
    // The handler gets the row's employee, plus the date for a day column or a null QDate for any
    // other column.
    m_selectHandler(row.bm, row.xm, row.ygbh, day >= 0 ? m_model->sheet().date(day) : QDate());
}

void MonthSheetWindow::bulkMakeupClick()
{
    // Set only once the makeups are entered, so a cancel or refusal leaves the sheet and selection
    // as they are.
    bool entered = false;
    guarded(this, [this, &entered] {
        m_session.requireIdle();
        std::set<std::pair<int, int>> picked;
        // The shared selection includes cells picked in the frozen view, and those non-day columns
        // are dropped. The set removes duplicates and orders cells by row, then day.
        for (const QModelIndex& i : m_days->selectionModel()->selectedIndexes())
            if (m_model->dayOfColumn(i.column()) >= 0) picked.emplace(i.row(), m_model->dayOfColumn(i.column()));
        if (picked.empty()) throw CommandRefused(QStringLiteral("请先在表中选择要补卡的日期。"));
        const QStringList times = BulkMakeup::slotTimes(m_session.db());
        if (times.isEmpty()) throw CommandRefused(QStringLiteral("没有班次的打卡时间，无法补卡。"));
        const int t = Dialogs::chooseItem(this, QStringLiteral("批量补卡"), QStringLiteral("补卡时间："), times);
        // A negative index means the choice was cancelled.
        if (t < 0) return;
        std::vector<EmployeeDay> cells;
        for (const auto& [r, d] : picked) {
            const MonthSheetRow& row = m_model->sheet().rows()[size_t(r)];
            cells.push_back({row.bm, row.xm, row.ygbh, m_model->sheet().date(d)});
        }
        if (!Dialogs::confirm(this, QStringLiteral("将按 %1 录入 %2 条补卡记录，确定吗？").arg(times[t]).arg(cells.size())))
            return;
        // Every picked cell gets the same chosen slot time.
        BulkMakeup::enter(m_session, cells, times[t]);
        entered = true;
    });
    // A refusal keeps the selection for another try.
    if (entered) recompute();
}

void MonthSheetWindow::registerLeaveClick()
{
    bool entered = false;
    guarded(this, [this, &entered] {
        m_session.requireIdle();
        const MonthSheet& sheet = m_model->sheet();
        // The set's order is what lets the loop below find runs: cells of one row come together,
        // in day order.
        std::set<std::pair<int, int>> picked; // row, day: by row, then day
        for (const QModelIndex& i : m_days->selectionModel()->selectedIndexes())
            if (m_model->dayOfColumn(i.column()) >= 0) picked.emplace(i.row(), m_model->dayOfColumn(i.column()));
        if (picked.empty()) throw CommandRefused(QStringLiteral("请先在表中选择请假的日期。"));
        // One entry over each run of consecutive days of one employee.
        std::vector<LeaveEntry> entries;
        std::set<int> people;
        // With these start values the first cell never extends an entry, since no day equals -1
        // and no row equals -1.
        int lastRow = -1, lastDay = -2;
        for (const auto& [r, d] : picked) {
            // For example, row 5 with days 2, 3, 4 and 7 gives two entries: days 2 to 4 and day 7
            // alone. Row 6 with day 8 starts a third entry.
            if (r == lastRow && d == lastDay + 1) entries.back().to = sheet.date(d);
            else {
                LeaveEntry e;
                e.ygbh = sheet.rows()[size_t(r)].ygbh;
                e.from = e.to = sheet.date(d);
                entries.push_back(e);
            }
            lastRow = r;
            lastDay = d;
            people.insert(r);
        }
        // singleDays is true only when every entry covers one day; the dialog receives it.
        bool singleDays = true;
        for (const LeaveEntry& e : entries) singleDays = singleDays && e.from == e.to;
        const LeaveEntry& first = entries.front();
        // A single entry is summarised by name, ygbh and range; several entries by headcount and
        // run count.
        const QString summary =
            entries.size() == 1
                ? QStringLiteral("%1（%2）%3 至 %4")
                      .arg(sheet.rows()[size_t(picked.begin()->first)].xm, first.ygbh,
                           first.from.toString(Qt::ISODate), first.to.toString(Qt::ISODate))
                : QStringLiteral("%1 人，共 %2 段日期，每段登记一条。").arg(people.size()).arg(entries.size());
        LeaveDialog dialog(summary, singleDays, this);
        if (dialog.exec() != QDialog::Accepted) return;
        // The dialog's type, half and note are applied to every entry.
        for (LeaveEntry& e : entries) {
            e.type = dialog.type();
            e.half = dialog.half();
            e.note = dialog.note();
        }
        // Checked again because the state can change while the modal dialog is open.
        m_session.requireIdle();
        LeaveRegister reg(m_session.db());
        reg.add(entries);
        entered = true;
        // Notes from the register are shown after the entries are added.
        if (!reg.notes().isEmpty()) Dialogs::showInfo(this, reg.notes().join(u'\n'));
    });
    // A refusal keeps the selection for another try.
    if (entered) recompute();
}

void MonthSheetWindow::leaveListClick()
{
    const QDate month = m_month->date();
    // The list covers the month shown. A 30-day month runs from the 1st to the 1st plus 29 days.
    const QDate first(month.year(), month.month(), 1);
    const QDate last = first.addDays(first.daysInMonth() - 1);
    bool changed = false;
    // The dialog can call load more than once; each call rereads the month's entries with each
    // employee's latest names. If a read fails, it returns the rows gathered so far.
    auto load = [this, first, last] {
        std::vector<LeaveListRow> rows;
        guarded(this, [&] {
            Database& db = m_session.db();
            for (const LeaveEntry& e : LeaveBook::entries(db, first, last)) {
                const auto [bm, xm] = LeaveBook::latestNames(db, e.ygbh);
                rows.push_back({e, bm, xm});
            }
        });
        return rows;
    };
    // Returns true only when the records were removed. It also sets changed, so the sheet is
    // recomputed once the dialog closes.
    auto remove = [this, &changed](const QList<qint64>& ids) {
        bool removed = false;
        guarded(this, [&] {
            m_session.requireIdle();
            if (!Dialogs::confirm(this, QStringLiteral("删除所选的 %1 条请假记录吗？").arg(ids.size()))) return;
            LeaveRegister reg(m_session.db());
            reg.remove(ids);
            removed = changed = true;
            if (!reg.notes().isEmpty()) Dialogs::showInfo(this, reg.notes().join(u'\n'));
        });
        return removed;
    };
    LeaveListDialog dialog(QStringLiteral("请假记录 %1年%2月").arg(first.year()).arg(first.month()), load, remove, this);
    dialog.exec();
    if (changed) recompute();
}

void MonthSheetWindow::printClick()
{
    guarded(this, [this] {
        // The sheet is copied by value, so the background work keeps its own copy while the model
        // is reset.
        const MonthSheet sheet = m_model->sheet();
        // The printer moves into a shared_ptr so that the work lambda can hold it by copy.
        std::shared_ptr<QPrinter> printer(m_printerSource().release());
        if (!printer) throw CommandRefused(QStringLiteral("没有默认打印机，报表“%1”未打印。").arg(sheet.title()));
        ReportRenderer::setUpLandscapePage(*printer);
        printer->setDocName(sheet.title());
        const QDate today = QDate::currentDate();
        // Painted beside the window; "停止" takes back the pages not yet sent.
        m_export->start(QString(), QString(), [sheet, printer, today](const QString&, const WorkCheck& check) {
            QPainter painter;
            if (!painter.begin(printer.get()))
                throw CommandRefused(QStringLiteral("打印机“%1”无法打印").arg(printer->printerName()));
            // On WorkStopped the job is aborted before the painter ends, and the stop is rethrown
            // to m_export.
            try {
                MonthSheetReport::paint(painter, *printer, sheet, today, check);
            } catch (const WorkStopped&) {
                printer->abort();
                painter.end();
                throw;
            }
            // A failed end or a printer left in its error state is reported as a failed print.
            if (!painter.end() || printer->printerState() == QPrinter::Error)
                throw CommandRefused(QStringLiteral("打印机“%1”打印失败").arg(printer->printerName()));
        });
    });
}

void MonthSheetWindow::exportPdfClick()
{
    guarded(this, [this] {
        QString path = Dialogs::saveFileName(this, QStringLiteral("导出PDF"), QStringLiteral("PDF 文件 (*.pdf)"));
        // An empty path means the save dialog was cancelled.
        if (path.isEmpty()) return;
        path = withSuffix(path, QStringLiteral("pdf"));
        const MonthSheet sheet = m_model->sheet();
        // The date is taken when the export starts and captured by value into the work.
        const QDate today = QDate::currentDate();
        m_export->start(path, QStringLiteral("已导出PDF：%1"), [sheet, today](const QString& to, const WorkCheck& check) {
            MonthSheetReport::writePdf(to, sheet, today, check);
        });
    });
}

void MonthSheetWindow::exportXlsxClick()
{
    guarded(this, [this] {
        QString path = Dialogs::saveFileName(this, QStringLiteral("导出Excel"), QStringLiteral("Excel 工作簿 (*.xlsx)"));
        if (path.isEmpty()) return;
        path = withSuffix(path, QStringLiteral("xlsx"));
        // The sheet is copied so the export works on the sheet as it was at the click.
        const MonthSheet sheet = m_model->sheet();
        m_export->start(path, QStringLiteral("已导出Excel：%1"), [sheet](const QString& to, const WorkCheck& check) {
            exportMonthSheetXlsx(to, sheet, check);
        });
    });
}

// The accessors and waitForExport pass straight through to m_export; waitForExport waits until the
// running work has ended.
QPushButton* MonthSheetWindow::exportStopButton() const { return m_export->stopButton(); }
bool MonthSheetWindow::isExporting() const { return m_export->isRunning(); }

void MonthSheetWindow::waitForExport() { m_export->waitForEnd(); }
