#pragma once
#include "settings/shiftsettings.h"
#include "settings/thresholds.h"
#include <QWidget>

class Session;
class GridView;
class DataSetModel;
class DataSetNavigator;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QLabel;
class QPushButton;
class QToolButton;

// The shift settings window: slots of every shift on the left, the switch of
// each shift with its exception list on the right, the two thresholds and the
// button that empties the attendance tables. The data sets are the session's;
// the window only shows them.
class ShiftSettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit ShiftSettingsWindow(Session& session, QWidget* parent = nullptr);

    GridView* slotGrid() const { return m_slotGrid; }
    GridView* switchGrid() const { return m_switchGrid; }
    QPlainTextEdit* exceptionMemo() const { return m_memo; }
    QLabel* memoLabel() const { return m_memoLabel; }
    DataSetNavigator* slotNavigator() const { return m_slotNavigator; }
    DataSetNavigator* switchNavigator() const { return m_switchNavigator; }
    QLineEdit* missingMinutesEdit() const { return m_missingEdit; }
    QLineEdit* graceMinutesEdit() const { return m_graceEdit; }
    QToolButton* emptyButton() const { return m_emptyButton; }
    QMenu* slotMenu() const { return m_slotMenu; }
    QPushButton* setPasswordButton() const { return m_setPassword; }
    QPushButton* changePasswordButton() const { return m_changePassword; }
    QPushButton* removePasswordButton() const { return m_removePassword; }

    // Rows whose slot code the evaluation passes over are drawn in this colour.
    static QColor unevaluatedColour();

public slots:
    void disableShift();           // &1.停用本班
    void enableShift();           // &2.起用本班
    void emptyAttendanceTables(); // 清空考勤库数据
    void setPassword();           // 设置密码…
    void changePassword();        // 修改密码…
    void removePassword();        // 取消密码…

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSlotPanel();
    QWidget* buildSwitchPanel();
    QWidget* buildControlPanel();
    QWidget* buildThresholdRow(QLineEdit*& edit, Thresholds::Kind kind, const QString& before, const QString& after);
    void openOnShow();
    void loadMemo();
    void memoEdited();
    void loadThreshold(Thresholds::Kind kind);
    bool storeThreshold(Thresholds::Kind kind);
    QLineEdit* thresholdEdit(Thresholds::Kind kind) const;
    QWidget* buildPasswordRow(QWidget* parent);
    void showPasswordState();
    void rekey(const QByteArray& newPassword, const QString& done);

    Session& m_session;
    ShiftSettings m_commands;
    Thresholds m_thresholds;
    DataSetModel* m_slotModel = nullptr;
    DataSetModel* m_switchModel = nullptr;
    GridView* m_slotGrid = nullptr;
    GridView* m_switchGrid = nullptr;
    DataSetNavigator* m_slotNavigator = nullptr;
    DataSetNavigator* m_switchNavigator = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QLabel* m_memoLabel = nullptr;
    QLineEdit* m_graceEdit = nullptr;
    QLineEdit* m_missingEdit = nullptr;
    QToolButton* m_emptyButton = nullptr;
    QMenu* m_slotMenu = nullptr;
    QPushButton* m_setPassword = nullptr;
    QPushButton* m_changePassword = nullptr;
    QPushButton* m_removePassword = nullptr;
    bool m_loadingMemo = false;
    bool m_storingThreshold = false;
};
