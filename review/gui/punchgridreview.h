#pragma once
#include <QObject>

class MainWindow;
struct CorrectionItem;

// The review behaviour of the main window: the punch grid's colours and cell
// click, the correction menu and the employee list's "删除人员".
// The handlers are the main window's; they live here beside the commands.
class PunchGridReview : public QObject {
    Q_OBJECT
public:
    static PunchGridReview* install(MainWindow& window);

public slots:
    void punchCellClicked();
    void makeUpPunch();
    void deleteEmployeeClick();

private:
    explicit PunchGridReview(MainWindow& window);
    void fillMenu();
    void colourRows();
    void checkTypedTimes();
    void correct(const CorrectionItem& item);

    MainWindow& m_window;
};
