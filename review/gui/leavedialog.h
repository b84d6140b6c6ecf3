#pragma once
#include "session/leave.h"
#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;

// "登记请假": the type, whole day or a half, and a note, for the days the
// caller names in its summary line.
class LeaveDialog : public QDialog {
    Q_OBJECT
public:
    LeaveDialog(const QString& summary, bool singleDays, QWidget* parent = nullptr);

    int type() const;
    LeaveHalf half() const;
    QString note() const;

    QComboBox* typeBox() const { return m_type; }
    QButtonGroup* halfGroup() const { return m_half; }
    QLineEdit* noteEdit() const { return m_note; }

private:
    QComboBox* m_type = nullptr;
    QButtonGroup* m_half = nullptr;
    QLineEdit* m_note = nullptr;
};
