#include "review/gui/makeupwindow.h"
#include "widgets/plaintext.h"
#include "widgets/dialogs.h"
#include "widgets/gridview.h"
#include "widgets/qttranslation.h"
#include "session/session.h"
#include "review/makeup.h"
#include "store/datetexts.h"
#include <QCalendarWidget>
#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <algorithm>

namespace {

QDate toQDate(DateTime d) { return QDate(d.year(), d.month(), d.day()); }

DateTime fromQDate(QDate d) { return DateTime::fromParts(d.year(), d.month(), d.day()); }

QString shownText(DataSet& ds, const char* field)
{
    return ds.isOpen() && ds.fieldIndex(QLatin1String(field)) >= 0 ? ds.text(QLatin1String(field)) : QString();
}

// Follows every way a data set's current row or its values can change.
template <class Slot> void followRows(DataSet& ds, QObject* receiver, Slot slot)
{
    QObject::connect(&ds, &DataSet::currentChanged, receiver, slot);
    QObject::connect(&ds, &DataSet::rowChanged, receiver, slot);
    QObject::connect(&ds, &DataSet::reset, receiver, slot);
    QObject::connect(&ds, &DataSet::closed, receiver, slot);
}

} // namespace

MakeUpWindow::MakeUpWindow(Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_session(session)
{
    setObjectName(QStringLiteral("fbk"));
    setWindowTitle(QStringLiteral("补卡"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(492, 383);
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());

    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("MonthCalendar1"));
    m_calendar->setGeometry(0, 0, 267, 154);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setLocale(QtTranslation::chineseLocale());
    m_calendar->setSelectedDate(QDate::currentDate());
    connect(m_calendar, &QCalendarWidget::clicked, this, &MakeUpWindow::calendarClicked);

    auto* slotModel = new DataSetModel(&session.slotSet(),
                                       {{"bcm", QStringLiteral("班次名"), 74},
                                        {"dkc", QStringLiteral("打卡序"), 78},
                                        {"dksj", QStringLiteral("打卡时间"), 70}},
                                       this);
    slotModel->setReadOnly(true);
    m_slotGrid = new GridView(slotModel, this);
    m_slotGrid->setObjectName(QStringLiteral("DBGrid1"));
    m_slotGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_slotGrid->setGeometry(0, 160, 265, 149);

    auto* employeeModel = new DataSetModel(&session.employeeList(),
                                           {{"bm", QStringLiteral("部门"), 61},
                                            {"xm", QStringLiteral("姓名"), 58},
                                            {"ygbh", QStringLiteral("编号"), 50}},
                                           this);
    employeeModel->setReadOnly(true);
    m_employeeGrid = new GridView(employeeModel, this);
    m_employeeGrid->setObjectName(QStringLiteral("DBGrid2"));
    m_employeeGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_employeeGrid->setGeometry(272, 0, 209, 353);

    buildPanel();
    calendarClicked(m_calendar->selectedDate()); // label and calendar start on today
    followRows(session.slotSet(), this, [this] { updatePreview(); });
    followRows(session.employeeList(), this, [this] { updatePreview(); });
    updatePreview();
}

void MakeUpWindow::buildPanel()
{
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    m_panel->setFrameShape(QFrame::StyledPanel);
    m_panel->setGeometry(0, 312, 265, 41);
    auto label = [this](const char* name, QRect geometry) {
        auto* l = new QLabel(m_panel);
        l->setObjectName(QLatin1String(name));
        l->setTextFormat(Qt::PlainText); // names come from the imported file
        l->setGeometry(geometry);
        return l;
    };
    // Two lines, day and time above, name and number below, each at least as
    // wide as its text: on one line they ran together and were cut.
    m_dateLabel = label("Label1", QRect(6, 3, 54, 17));
    m_slotTime = label("DBText1", QRect(64, 3, 30, 17));
    m_name = label("DBText2", QRect(6, 21, 51, 17));
    m_number = label("DBText3", QRect(64, 21, 23, 17));
    m_button = new QToolButton(m_panel);
    m_button->setObjectName(QStringLiteral("SpeedButton1"));
    m_button->setText(QStringLiteral("补卡"));
    m_button->setGeometry(172, 4, 87, 33);
    connect(m_button, &QToolButton::clicked, this, &MakeUpWindow::enterMakeUp);
}

void MakeUpWindow::updatePreview()
{
    m_slotTime->setText(shownText(m_session.slotSet(), "dksj"));
    m_name->setText(shownText(m_session.employeeList(), "xm"));
    m_number->setText(shownText(m_session.employeeList(), "ygbh"));
    layoutPreview();
}

// Each value gets the width its text needs (the designed one at least), with
// a gap before the next; the button keeps its place on the right. A name too
// long for the room left of the button is cut at its own edge, never laid
// over the number or the button; its tooltip shows it whole.
void MakeUpWindow::layoutPreview()
{
    const QFontMetrics fm(m_dateLabel->font());
    auto fit = [&fm](QLabel* l, int designed, const QString& widest) {
        l->resize(std::max({designed, fm.horizontalAdvance(l->text()) + 2, fm.horizontalAdvance(widest) + 2}), 17);
    };
    fit(m_dateLabel, 54, DateTexts::formatDate(DateTime::fromParts(2026, 12, 28)));
    fit(m_slotTime, 30, QStringLiteral("23:59"));
    fit(m_name, 51, QString());
    fit(m_number, 23, QString());
    const int gap = 8;
    const int room = m_button->x() - gap - m_name->x();
    m_number->resize(std::min(m_number->width(), room / 2), m_number->height());
    m_name->resize(std::min(m_name->width(), room - gap - m_number->width()), m_name->height());
    m_name->setToolTip(PlainText::tooltip(m_name->text()));
    m_number->setToolTip(PlainText::tooltip(m_number->text()));
    m_slotTime->move(m_dateLabel->geometry().right() + 1 + gap, m_slotTime->y());
    m_number->move(m_name->geometry().right() + 1 + gap, m_number->y());
}

void MakeUpWindow::setCalendarDate(DateTime day)
{
    m_calendar->setSelectedDate(toQDate(day));
    m_dayGiven = !isVisible(); // the coming show keeps this day
}

void MakeUpWindow::calendarClicked(const QDate& day) { m_dateLabel->setText(DateTexts::formatDate(fromQDate(day))); }

void MakeUpWindow::enterMakeUp()
{
    guarded(this, [this] { Makeup::enterFromSlotSet(m_session, m_dateLabel->text()); });
}

void MakeUpWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_session.slotSet().isOpen())
        guarded(this, [this] {
            m_session.db();
            m_session.slotSet().open();
        });
    if (e->spontaneous()) return;
    guarded(this, [this] { Makeup::orderSlotsByTime(m_session); });
    // Opened from the toolbar: on the day chosen in the punch grid, else on
    // the employee's latest punch; "&6.补卡" has already given its day.
    if (!m_dayGiven)
        if (const auto day = Makeup::openingDay(m_session)) {
            m_calendar->setSelectedDate(toQDate(*day));
            calendarClicked(toQDate(*day));
        }
    m_dayGiven = false;
}
