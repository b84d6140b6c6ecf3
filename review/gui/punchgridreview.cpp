/*
 * Attaches the review behaviour to the main window through one object created by install and
 * parented to that window. The constructor installs the punch grid's row and cell colouring, a
 * check on typed punch times and the punch menu, then connects the grid's cell click, the employee
 * list's scroll and close, and the delete-employee action. The colour callbacks read the session
 * at each call, so they follow whatever the punch list holds at paint time. Every handler runs its
 * work inside guarded with the main window, so a refused command is reported there rather than
 * escaping the slot.
 */
#include "review/gui/punchgridreview.h"
#include <QLabel>
#include "widgets/dialogs.h"
#include "widgets/gridview.h"
#include "app/mainwindow.h"
#include "session/session.h"
#include "review/gui/makeupwindow.h"
#include "review/punchlistcorrections.h"
#include "review/employeedeletion.h"
#include "review/gui/punchcolours.h"
#include "review/punchgrid.h"
#include "store/datetexts.h"
#include <QMenu>

// The window, as QObject parent, owns the returned object; callers need not delete it.
PunchGridReview* PunchGridReview::install(MainWindow& window) { return new PunchGridReview(window); }

PunchGridReview::PunchGridReview(MainWindow& window) : QObject(&window), m_window(window)
{
    colourRows();
    checkTypedTimes();
    fillMenu();
    connect(window.punchGrid(), &GridView::cellClicked, this, &PunchGridReview::punchCellClicked);
    // The leave note tells of the clicked day: another employee's list is not about it.
    connect(&window.session().employeeList(), &DataSet::afterScroll, window.leaveNote(), &QWidget::hide);
    connect(&window.session().employeeList(), &DataSet::closed, window.leaveNote(), &QWidget::hide);
    connect(window.deleteEmployeeAction(), &QAction::triggered, this, &PunchGridReview::deleteEmployeeClick);
}

void PunchGridReview::colourRows()
{
    Session& session = m_window.session();
    GridView* grid = m_window.punchGrid();
    // Called per row when painting; rowMark checks the corrected mark before the highlighted day,
    // so a corrected row on the chosen day is drawn red, not teal.
    grid->setRowBackground([&session](int row) -> std::optional<QColor> {
        switch (PunchGrid::rowMark(session, row)) {
        case PunchGrid::RowMark::HandMarked: return PunchColours::handMarked();
        case PunchGrid::RowMark::HighlightedDay: return PunchColours::highlightedDay();
        case PunchGrid::RowMark::None: break;
        }
        return std::nullopt;
    });
    // The status column is looked up once by its field name bz; with no such column it stays -1,
    // no cell matches, and only the row's text colour applies. With two such columns the last
    // wins.
    int statusColumn = -1;
    const auto& columns = grid->gridModel()->columns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].field == QLatin1String("bz")) statusColumn = int(i);
    grid->setCellStyle([&session, statusColumn](int row, int column) {
        const bool handMarked = PunchGrid::rowMark(session, row) == PunchGrid::RowMark::HandMarked;
        GridView::CellStyle style;
        // Lime on pure red reads poorly; the row's text takes the better contrast.
        if (handMarked) style.text = PunchColours::readableTextOn(PunchColours::handMarked());
        // Cells other than the status cell carry at most the corrected row's text colour.
        if (column != statusColumn) return style;
        const PunchGrid::StatusMark mark = PunchGrid::statusMark(session, row);
        style.toolTip = PunchGrid::statusToolTip(mark);
        // A corrected row stays red whole; elsewhere the status shows its own colour.
        if (handMarked) return style;
        // A repeated punch keeps its row background and only greys its text; the coloured statuses
        // get their background plus the best-contrast text, amber for example taking black (about
        // 12.7 against 1.7 for white).
        if (mark == PunchGrid::StatusMark::Repeated) {
            style.text = PunchColours::dimmedText();
        } else if (auto colour = PunchColours::statusBackground(mark)) {
            style.background = colour;
            style.text = PunchColours::readableTextOn(*colour);
        }
        return style;
    });
}

void PunchGridReview::checkTypedTimes()
{
    // A punch time that does not read is refused before it reaches the row.
    m_window.punchGrid()->gridModel()->setValidator([](const QString& field, const QString& text) {
        // Only a field named dksj, in any letter case, is checked; the parsed value is discarded,
        // the call serves only to refuse unreadable text, and other fields pass unchecked.
        if (field.compare(QLatin1String("dksj"), Qt::CaseInsensitive) == 0) DateTexts::parseDateTime(text);
    });
}

void PunchGridReview::fillMenu()
{
    QMenu* menu = m_window.punchMenu();
    // Items come in menu order; an item with a command runs it through correct, the item without
    // one is the make-up entry that opens the make-up window.
    for (const CorrectionItem& item : correctionMenu()) {
        if (item.separatorBefore) menu->addSeparator();
        QAction* a = menu->addAction(QString::fromUtf8(item.caption));
        a->setObjectName(QLatin1String(item.name));
        if (item.command) connect(a, &QAction::triggered, this, [this, &item] { correct(item); });
        else connect(a, &QAction::triggered, this, &PunchGridReview::makeUpPunch);
    }
}

void PunchGridReview::punchCellClicked()
{
    // cellClick has to run first: it copies the clicked row into the selection that leaveNote then
    // reads, and the note is hidden when it comes back empty.
    guarded(&m_window, [this] {
        PunchGrid::cellClick(m_window.session());
        const QString note = PunchGrid::leaveNote(m_window.session());
        m_window.leaveNote()->setText(note);
        m_window.leaveNote()->setVisible(!note.isEmpty());
    });
}

void PunchGridReview::correct(const CorrectionItem& item)
{
    // A fresh PunchListCorrections over the current session is built for each command.
    guarded(&m_window, [&] { PunchListCorrections(m_window.session()).run(item); });
}

void PunchGridReview::makeUpPunch()
{
    guarded(&m_window, [this] {
        // The date is worked out before the window shows; if the make-up window is not a
        // MakeUpWindow the calendar is left as it is but the window is still shown.
        const DateTime day = PunchListCorrections(m_window.session()).makeupDate();
        if (auto* makeUp = qobject_cast<MakeUpWindow*>(m_window.windows().makeUp)) makeUp->setCalendarDate(day);
        showWindow(m_window.windows().makeUp);
    });
}

void PunchGridReview::deleteEmployeeClick()
{
    guarded(&m_window, [this] {
        Session& session = m_window.session();
        const EmployeeDeletion::Target target = EmployeeDeletion::describe(session);
        // The target is described once, before asking, so the question and the removal name the
        // same employee; nothing is removed unless the user confirms.
        if (Dialogs::confirm(&m_window, EmployeeDeletion::question(target))) EmployeeDeletion::remove(session, target);
    });
}
