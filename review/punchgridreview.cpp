/*
 * Attaches the review behaviour to a Tfkq window through one object created by install and
 * parented to it. The constructor sets DBGrid1's row and cell colours and the check on typed dksj,
 * builds PopupMenu2 from a fixed table, and connects the cell click and the employee menu's 删除人员
 * action. Each numbered menu handler passes one Corrections member to correct, which runs it on a
 * fresh Corrections over the session inside guarded; N51Click opens the Tfbk window instead of
 * correcting.
 */
#include "review/punchgridreview.h"
#include "app/dialogs.h"
#include "app/gridview.h"
#include "app/kq.h"
#include "app/session.h"
#include "review/bk.h"
#include "review/corrections.h"
#include "review/employeedeletion.h"
#include "review/punchcolours.h"
#include "review/punchgrid.h"
#include "store/datetexts.h"
#include <QMenu>

// The Tfkq window, as QObject parent, owns the returned object.
PunchGridReview* PunchGridReview::install(Tfkq& fkq) { return new PunchGridReview(fkq); }

PunchGridReview::PunchGridReview(Tfkq& fkq) : QObject(&fkq), m_fkq(fkq)
{
    colourRows();
    checkTypedTimes();
    fillMenu();
    connect(fkq.DBGrid1(), &GridView::cellClicked, this, &PunchGridReview::DBGrid1CellClick);
    // Every employee menu action whose text is exactly 删除人员 is connected; when none has that text,
    // deletion is not connected at all.
    for (QAction* a : fkq.employeeMenu()->actions())
        if (a->text() == QStringLiteral("删除人员"))
            connect(a, &QAction::triggered, this, &PunchGridReview::deleteEmployeeClick);
}

void PunchGridReview::colourRows()
{
    Session& session = m_fkq.session();
    GridView* grid = m_fkq.DBGrid1();
    // rowMark tests the corrected mark first, so a corrected row on the highlighted day is drawn
    // red.
    grid->setRowBackground([&session](int row) -> std::optional<QColor> {
        switch (PunchGrid::rowMark(session, row)) {
        case PunchGrid::RowMark::HandMarked: return PunchColours::handMarked();
        case PunchGrid::RowMark::HighlightedDay: return PunchColours::highlightedDay();
        case PunchGrid::RowMark::None: break;
        }
        return std::nullopt;
    });
    // The status column is found once by the field name bz; left at -1, no cell gets status
    // styling.
    int statusColumn = -1;
    const auto& columns = grid->gridModel()->columns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].field == QLatin1String("bz")) statusColumn = int(i);
    grid->setCellStyle([&session, statusColumn](int row, int column) {
        const bool handMarked = PunchGrid::rowMark(session, row) == PunchGrid::RowMark::HandMarked;
        GridView::CellStyle style;
        // Lime on pure red reads poorly; the row's text takes the better contrast.
        if (handMarked) style.text = PunchColours::readableTextOn(PunchColours::handMarked());
        if (column != statusColumn) return style;
        const PunchGrid::StatusMark mark = PunchGrid::statusMark(session, row);
        style.toolTip = PunchGrid::statusToolTip(mark);
        // A corrected row stays red whole; elsewhere the status shows its own colour.
        if (handMarked) return style;
        // Repeated only greys the text; coloured statuses also get text chosen by contrast against
        // their background.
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
    m_fkq.DBGrid1()->gridModel()->setValidator([](const QString& field, const QString& text) {
        // Only dksj, in any case, is parsed; the result is discarded and other fields pass
        // unchecked.
        if (field.compare(QLatin1String("dksj"), Qt::CaseInsensitive) == 0) DateTexts::parseDateTime(text);
    });
}

void PunchGridReview::fillMenu()
{
    QMenu* menu = m_fkq.PopupMenu2();
    // One menu entry: its object name, its caption with accelerator, and the member slot it
    // triggers.
    struct Item {
        const char* name;
        const char* caption;
        void (PunchGridReview::*handler)();
    };
    // An all-null entry stands for a separator; the rest appear in table order, so the
    // accelerators run &0 to &9 down the menu.
    const Item items[] = {
        {"N01", "&0.取消本条分析", &PunchGridReview::N01Click},
        {"N11", "&1.正常", &PunchGridReview::N11Click},
        {"N21", "&2.迟到", &PunchGridReview::N21Click},
        {"N41", "&3.早退", &PunchGridReview::N41Click},
        {nullptr, nullptr, nullptr},
        {"N31", "&4.删除", &PunchGridReview::N31Click},
        {nullptr, nullptr, nullptr},
        {"N42", "&5.未打卡", &PunchGridReview::N42Click},
        {"N51", "&6.补卡", &PunchGridReview::N51Click},
        {nullptr, nullptr, nullptr},
        {"N71", "&7.本日分析不对", &PunchGridReview::N71Click},
        {"N81", "&8.本日打卡正常", &PunchGridReview::N81Click},
        {nullptr, nullptr, nullptr},
        {"N91", "&9.取消此人所有分析", &PunchGridReview::N91Click},
    };
    for (const Item& item : items) {
        if (!item.name) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(QString::fromUtf8(item.caption));
        a->setObjectName(QLatin1String(item.name));
        // The member pointer is connected directly, so each action calls its N handler on this
        // object.
        connect(a, &QAction::triggered, this, item.handler);
    }
}

void PunchGridReview::DBGrid1CellClick()
{
    // Only the session's selection and highlight day change here; no leave note is shown.
    guarded(&m_fkq, [this] { PunchGrid::cellClick(m_fkq.session()); });
}

void PunchGridReview::correct(void (Corrections::*command)())
{
    // A new Corrections is built for each command; any refusal it throws is handled by guarded.
    guarded(&m_fkq, [&] { (Corrections(m_fkq.session()).*command)(); });
}

void PunchGridReview::N01Click() { correct(&Corrections::cancelRow); }
void PunchGridReview::N11Click() { correct(&Corrections::markNormal); }
void PunchGridReview::N21Click() { correct(&Corrections::markLate); }
// N41 backs the caption &3.早退 and N42 below backs &5.未打卡, so the digits in these names do not
// follow the captions.
void PunchGridReview::N41Click() { correct(&Corrections::markEarly); }
void PunchGridReview::N31Click() { correct(&Corrections::deleteRow); }
void PunchGridReview::N42Click() { correct(&Corrections::insertMissing); }
// N71 and N91 act on the whole day and on the whole person, as their captions say; N01 only on the
// current row.
void PunchGridReview::N71Click() { correct(&Corrections::cancelDay); }
void PunchGridReview::N81Click() { correct(&Corrections::dayNormal); }
void PunchGridReview::N91Click() { correct(&Corrections::cancelPerson); }

void PunchGridReview::N51Click()
{
    guarded(&m_fkq, [this] {
        // The date is worked out before the window shows; if windows().fbk is not a Tfbk, the
        // calendar is left alone but the window still opens.
        const DateTime day = Corrections(m_fkq.session()).makeupDate();
        if (auto* fbk = qobject_cast<Tfbk*>(m_fkq.windows().fbk)) fbk->setCalendarDate(day);
        showWindow(m_fkq.windows().fbk);
    });
}

void PunchGridReview::deleteEmployeeClick()
{
    guarded(&m_fkq, [this] {
        Session& session = m_fkq.session();
        const EmployeeDeletion::Target target = EmployeeDeletion::describe(session);
        // The employee is described before the question is asked, so the confirmation and the
        // removal name the same target; nothing is removed without confirming.
        if (Dialogs::confirm(&m_fkq, EmployeeDeletion::question(target))) EmployeeDeletion::remove(session, target);
    });
}
