#pragma once
#include <QWidget>

class QLabel;
class QPushButton;

// What an empty database shows in place of the empty punch grid: the two
// first steps, each with its button, and where the file is kept.
class FirstUsePage : public QWidget {
    Q_OBJECT
public:
    FirstUsePage(const QString& databasePath, QWidget* parent);

    // How many shifts are set up, for the first step's line.
    void setShiftCount(int shifts);
    QPushButton* shiftsButton() const { return m_shifts; }
    QPushButton* importButton() const { return m_import; }

signals:
    void shiftsRequested();
    void importRequested();

private:
    QLabel* m_shiftState = nullptr;
    QPushButton* m_shifts = nullptr;
    QPushButton* m_import = nullptr;
};
