#include "review/gui/punchgridreview.h"
#include "widgets/dialogs.h"
#include "widgets/gridview.h"
#include "app/mainwindow.h"
#include "session/session.h"
#include "review/gui/makeupwindow.h"
#include "review/corrections.h"
#include "review/employeedeletion.h"
#include "review/gui/punchcolours.h"
#include "review/punchgrid.h"
#include "store/datetexts.h"
#include <QMenu>

PunchGridReview* PunchGridReview::install(MainWindow& window) { return new PunchGridReview(window); }

PunchGridReview::PunchGridReview(MainWindow& window) : QObject(&window), m_window(window)
{
    colourRows();
    checkTypedTimes();
    fillMenu();
    connect(window.punchGrid(), &GridView::cellClicked, this, &PunchGridReview::punchCellClicked);
    for (QAction* a : window.employeeMenu()->actions())
        if (a->text() == QStringLiteral("删除人员"))
            connect(a, &QAction::triggered, this, &PunchGridReview::deleteEmployeeClick);
}

void PunchGridReview::colourRows()
{
    Session& session = m_window.session();
    GridView* grid = m_window.punchGrid();
    grid->setRowBackground([&session](int row) -> std::optional<QColor> {
        switch (PunchGrid::rowMark(session, row)) {
        case PunchGrid::RowMark::HandMarked: return PunchColours::handMarked();
        case PunchGrid::RowMark::HighlightedDay: return PunchColours::highlightedDay();
        case PunchGrid::RowMark::None: break;
        }
        return std::nullopt;
    });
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
        if (field.compare(QLatin1String("dksj"), Qt::CaseInsensitive) == 0) DateTexts::parseDateTime(text);
    });
}

void PunchGridReview::fillMenu()
{
    QMenu* menu = m_window.punchMenu();
    struct Item {
        const char* name;
        const char* caption;
        void (PunchGridReview::*handler)();
    };
    const Item items[] = {
        {"N01", "&0.取消本条分析", &PunchGridReview::cancelRow},
        {"N11", "&1.正常", &PunchGridReview::markNormal},
        {"N21", "&2.迟到", &PunchGridReview::markLate},
        {"N41", "&3.早退", &PunchGridReview::markEarly},
        {nullptr, nullptr, nullptr},
        {"N31", "&4.删除", &PunchGridReview::deleteRow},
        {nullptr, nullptr, nullptr},
        {"N42", "&5.未打卡", &PunchGridReview::insertMissing},
        {"N51", "&6.补卡", &PunchGridReview::makeUpPunch},
        {nullptr, nullptr, nullptr},
        {"N71", "&7.本日分析不对", &PunchGridReview::cancelDay},
        {"N81", "&8.本日打卡正常", &PunchGridReview::dayNormal},
        {nullptr, nullptr, nullptr},
        {"N91", "&9.取消此人所有分析", &PunchGridReview::cancelPerson},
    };
    for (const Item& item : items) {
        if (!item.name) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(QString::fromUtf8(item.caption));
        a->setObjectName(QLatin1String(item.name));
        connect(a, &QAction::triggered, this, item.handler);
    }
}

void PunchGridReview::punchCellClicked()
{
    guarded(&m_window, [this] { PunchGrid::cellClick(m_window.session()); });
}

void PunchGridReview::correct(void (Corrections::*command)())
{
    guarded(&m_window, [&] { (Corrections(m_window.session()).*command)(); });
}

void PunchGridReview::cancelRow() { correct(&Corrections::cancelRow); }
void PunchGridReview::markNormal() { correct(&Corrections::markNormal); }
void PunchGridReview::markLate() { correct(&Corrections::markLate); }
void PunchGridReview::markEarly() { correct(&Corrections::markEarly); }
void PunchGridReview::deleteRow() { correct(&Corrections::deleteRow); }
void PunchGridReview::insertMissing() { correct(&Corrections::insertMissing); }
void PunchGridReview::cancelDay() { correct(&Corrections::cancelDay); }
void PunchGridReview::dayNormal() { correct(&Corrections::dayNormal); }
void PunchGridReview::cancelPerson() { correct(&Corrections::cancelPerson); }

void PunchGridReview::makeUpPunch()
{
    guarded(&m_window, [this] {
        const DateTime day = Corrections(m_window.session()).makeupDate();
        if (auto* makeUp = qobject_cast<MakeUpWindow*>(m_window.windows().makeUp)) makeUp->setCalendarDate(day);
        showWindow(m_window.windows().makeUp);
    });
}

void PunchGridReview::deleteEmployeeClick()
{
    guarded(&m_window, [this] {
        Session& session = m_window.session();
        const EmployeeDeletion::Target target = EmployeeDeletion::describe(session);
        if (Dialogs::confirm(&m_window, EmployeeDeletion::question(target))) EmployeeDeletion::remove(session, target);
    });
}
