/*
 * Builds the leave form: a summary label, a combo of leave types, three radio buttons for a whole
 * day, morning or afternoon, a note field, and OK and Cancel buttons with new captions. The
 * getters read the widgets' state once the dialog closes.
 */
#include "review/gui/leavedialog.h"
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

LeaveDialog::LeaveDialog(const QString& summary, bool singleDays, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("leaveDialog"));
    setWindowTitle(QStringLiteral("登记请假"));
    auto* form = new QFormLayout(this);
    auto* what = new QLabel(summary, this);
    what->setWordWrap(true);
    form->addRow(what);

    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("leaveType"));
    // Types are added in LeaveTypes index order, so type() returns the combo index as the type
    // number.
    for (int t = 0; t < LeaveTypes::Count; ++t) m_type->addItem(LeaveTypes::name(t));
    form->addRow(QStringLiteral("类型："), m_type);

    auto* halves = new QHBoxLayout;
    m_half = new QButtonGroup(this);
    const QString names[] = {QStringLiteral("全天"), QStringLiteral("上午"), QStringLiteral("下午")};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(names[i], this);
        b->setObjectName(QStringLiteral("leaveHalf%1").arg(i));
        // A half day is one day: the choice is there only for single days.
        b->setEnabled(i == 0 || singleDays);
        // Button ids 0, 1 and 2 are the ids half() maps to All, Am and Pm.
        m_half->addButton(b, i);
        halves->addWidget(b);
    }
    // The whole day starts checked and is always enabled, so when singleDays is false the only
    // usable choice is already chosen.
    m_half->button(0)->setChecked(true);
    form->addRow(QStringLiteral("时段："), halves);

    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("leaveNote"));
    form->addRow(QStringLiteral("备注："), m_note);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("登记"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

int LeaveDialog::type() const { return m_type->currentIndex(); }

LeaveHalf LeaveDialog::half() const
{
    // checkedId is -1 when no button is checked; that case and id 0 both give All.
    switch (m_half->checkedId()) {
    case 1: return LeaveHalf::Am;
    case 2: return LeaveHalf::Pm;
    default: return LeaveHalf::All;
    }
}

// Surrounding spaces are dropped, so a note of only spaces reads as empty.
QString LeaveDialog::note() const { return m_note->text().trimmed(); }
