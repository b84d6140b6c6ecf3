#pragma once
#include "store/datetime.h"
#include <QWidget>

class QCalendarWidget;
class QDate;
class QLabel;
class QToolButton;
class QFrame;
class GridView;
class Session;

// The make-up window: a calendar, the shift slots, the employee list and
// a preview line of the punch that the button "补卡" enters. Its grids show
// the session's data sets, so choosing a row here moves it in the other
// windows too.
class MakeUpWindow : public QWidget {
    Q_OBJECT
public:
    explicit MakeUpWindow(Session& session, QWidget* parent = nullptr);

    QCalendarWidget* calendar() const { return m_calendar; }
    GridView* slotGrid() const { return m_slotGrid; }
    GridView* employeeGrid() const { return m_employeeGrid; }
    QLabel* dateLabel() const { return m_dateLabel; }
    QLabel* slotTimeLabel() const { return m_slotTime; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* numberLabel() const { return m_number; }
    QToolButton* makeUpButton() const { return m_button; }

    // "&6.补卡": moves the calendar only; the date label keeps its day.
    void setCalendarDate(DateTime day);

public slots:
    // A click in the calendar on that day (only a user click emits clicked).
    void calendarClicked(const QDate& day);
    void enterMakeUp();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void buildPanel();
    void layoutPreview();
    void updatePreview();

    Session& m_session;
    QCalendarWidget* m_calendar = nullptr;
    GridView* m_slotGrid = nullptr;
    GridView* m_employeeGrid = nullptr;
    QFrame* m_panel = nullptr;
    QLabel* m_dateLabel = nullptr;
    QLabel* m_slotTime = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_number = nullptr;
    QToolButton* m_button = nullptr;
    bool m_dayGiven = false;
};
