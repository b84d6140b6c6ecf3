/*
 * Builds the shift settings window over the session's slot and switch data sets: a slot grid with
 * its navigator and context menu, a switch grid whose current row's but_ field is edited in a
 * memo, two threshold edits, the button that empties the attendance tables and three password
 * buttons. Edits are refused through Session::requireIdle while a run or long work is under way.
 * The memo writes into the row as typed and posts when it loses focus, and each threshold is
 * stored on editingFinished. Closing flushes both grids and both thresholds first. The data sets
 * reload when a run ends, and password changes rekey the file on a worker thread.
 */
#include "settings/gui/shiftsettingswindow.h"
#include "widgets/dialogs.h"
#include "widgets/gridview.h"
#include "session/session.h"
#include "settings/gui/datasetnavigator.h"
#include "settings/slotrules.h"
#include "settings/passwordsetting.h"
#include "store/errors.h"
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <exception>
#include <functional>
#include <optional>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString MemoHint = QStringLiteral("例外\"部门\"或\"姓名+编号\"（用;分隔），如;导医组;张三213;");

// Runs work on a thread of its own while a busy note shows, so that the
// window paints meanwhile; a failure is thrown again here.
void runBeside(QWidget* parent, const QString& text, const std::function<void()>& work)
{
    // Written on the worker and read here only after wait() has joined it.
    std::exception_ptr failure;
    QThread* thread = QThread::create([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // The 0..0 range makes a busy indicator, and the empty cancel text shows no cancel button;
    // window modality keeps the user out of the parent while the work runs.
    QProgressDialog note(text, QString(), 0, 0, parent);
    note.setWindowModality(Qt::WindowModal);
    note.setMinimumDuration(300);
    QEventLoop loop;
    // The worker emits finished from its own thread, so quit is queued to this loop and is not
    // lost even when the work ends before exec starts.
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    // The loop can quit as soon as finished is emitted; wait makes sure the thread has fully ended
    // before it is deleted.
    thread->wait();
    delete thread;
    // Rethrowing on the calling thread lets the caller handle the failure as one of its own.
    if (failure) std::rethrow_exception(failure);
}

bool isEvaluatedRow(const DataSet& ds, int row)
{
    const int col = ds.fieldIndex(QStringLiteral("dkc"));
    // A closed set, a missing dkc column or a row out of range counts as evaluated, so such rows
    // get neither the colour nor the tooltip.
    if (!ds.isOpen() || col < 0 || row < 0 || row >= ds.recordCount()) return true;
    return SlotRules::isEvaluatedCode(ds.valueAt(row, col).toText());
}

// The slot grid's model: a row with a code the evaluation never looks at
// says so when the pointer rests on it.
class SlotGridModel : public DataSetModel {
public:
    using DataSetModel::DataSetModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only rows that are not evaluated get the tooltip; every other role and row goes to the
        // base model.
        if (role == Qt::ToolTipRole && index.isValid() && !isEvaluatedRow(*dataSet(), index.row()))
            return QStringLiteral("打卡序 \"%1\" 不在 %2 之中：参与班次匹配，但从不判定考勤。")
                .arg(dataSet()->valueAt(index.row(), dataSet()->fieldIndex(QStringLiteral("dkc"))).toText(),
                     SlotRules::evaluatedCodes());
        return DataSetModel::data(index, role);
    }
};

// The designed widths go below the header's usual minimum (the "X" column is 13).
void applyDesignedWidths(GridView* grid)
{
    grid->horizontalHeader()->setMinimumSectionSize(8);
    grid->fitColumnsToText();
}

QWidget* panel(QWidget* parent, const QColor& colour)
{
    auto* w = new QWidget(parent);
    // Without auto-fill, the Window colour set in the palette is not painted.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    return w;
}

} // namespace

// The flags leave out the maximize button, and with setFixedSize the window cannot be resized
// either.
ShiftSettingsWindow::ShiftSettingsWindow(Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_session(session), m_commands(session), m_thresholds(session)
{
    setObjectName(QStringLiteral("fdksj"));
    setWindowTitle(QStringLiteral("设置"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    // The client area of the designed 577 x 590 window: both panels side by side.
    setFixedSize(566, 561);
    // Centres the window on the screen's available area; this is skipped when no screen is known.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildSlotPanel());
    layout->addWidget(buildSwitchPanel());
    connect(&m_session, &Session::analysingChanged, this, [this](bool running) {
        // The start of a run is ignored; only its end reloads the sets.
        if (!running) m_commands.reloadDataSets();
    });
}

QColor ShiftSettingsWindow::unevaluatedColour() { return QColor(128, 64, 0); }

QWidget* ShiftSettingsWindow::buildSlotPanel()
{
    auto* left = new QWidget(this);
    left->setFixedWidth(315);
    auto* v = new QVBoxLayout(left);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    DataSet& slotData = m_session.slotSet();
    m_slotModel = new SlotGridModel(&slotData,
                                    {{"id", QString(), 20, true},
                                     {"x", QStringLiteral("X"), 13, false},
                                     {"bcm", QStringLiteral("班次名"), 51, true},
                                     {"dkc", QStringLiteral("打卡序"), 52, true},
                                     {"dksj", QStringLiteral("打卡时间"), 58, true},
                                     {"bz", QString(), 25, true},
                                     {"cz", QString(), 29, false},
                                     {"cz1", QString(), 25, false}},
                                    this);
    // Refused as typed; the data set's own check catches every other post.
    m_slotModel->setValidator([this](const QString& field, const QString& text) {
        // A throw here refuses the typed value. The first check refuses while the session is not
        // idle; the second refuses an invalid dksj time, matching the field name in any letter
        // case.
        m_session.requireIdle();
        if (field.compare(QLatin1String("dksj"), Qt::CaseInsensitive) == 0) SlotRules::checkSlotTime(text);
    });
    m_slotGrid = new GridView(m_slotModel, left);
    m_slotGrid->setObjectName(QStringLiteral("DBGrid1"));
    applyDesignedWidths(m_slotGrid);
    m_slotGrid->enableTitleSort(&m_session);
    // The colour is decided per row by isEvaluatedRow on the session's slot set, which the lambda
    // holds by reference.
    m_slotGrid->setRowBackground([&slotData](int row) -> std::optional<QColor> {
        if (isEvaluatedRow(slotData, row)) return std::nullopt;
        return unevaluatedColour();
    });

    m_slotMenu = new QMenu(this);
    m_slotMenu->setObjectName(QStringLiteral("PopupMenu1"));
    m_slotMenu->addAction(QStringLiteral("&1.停用本班"), this, &ShiftSettingsWindow::disableShift);
    m_slotMenu->addSeparator();
    m_slotMenu->addAction(QStringLiteral("&2.起用本班"), this, &ShiftSettingsWindow::enableShift);
    m_slotGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // customContextMenuRequested gives the position in viewport coordinates, so the viewport maps
    // it to the screen.
    connect(m_slotGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_slotMenu->popup(m_slotGrid->viewport()->mapToGlobal(p)); });
    v->addWidget(m_slotGrid, 1);

    m_slotNavigator = new DataSetNavigator(&slotData, left);
    m_slotNavigator->setObjectName(QStringLiteral("DBNavigator1"));
    m_slotNavigator->setFixedHeight(25);
    // Insert and delete are refused while the session is not idle; moving between rows is still
    // allowed.
    m_slotNavigator->setChangeGuard([this] { m_session.requireIdle(); });
    v->addWidget(m_slotNavigator);
    return left;
}

QWidget* ShiftSettingsWindow::buildSwitchPanel()
{
    QWidget* right = panel(this, Qt::black);
    right->setFixedWidth(251);
    auto* v = new QVBoxLayout(right);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    DataSet& switches = m_session.switchSet();
    const auto centred = Qt::AlignCenter;
    m_switchModel = new DataSetModel(&switches,
                                     {{"id", QString(), 16, true, Qt::AlignLeft | Qt::AlignVCenter},
                                      {"k_g", QStringLiteral("开关"), 29, true, centred},
                                      {"bcm", QStringLiteral("班次名"), 54, true, centred},
                                      {"kd", QStringLiteral("时间跨度"), 57, true, centred},
                                      {"mrk_g", QStringLiteral("默认开关"), 53, true, centred}},
                                     this);
    // Any edit of a switch cell is refused while the session is not idle; no field has a check of
    // its own here.
    m_switchModel->setValidator([this](const QString&, const QString&) { m_session.requireIdle(); });
    m_switchGrid = new GridView(m_switchModel, right);
    m_switchGrid->setObjectName(QStringLiteral("DBGrid2"));
    applyDesignedWidths(m_switchGrid);
    m_switchGrid->setFixedHeight(229);
    m_switchGrid->enableTitleSort(&m_session);
    v->addWidget(m_switchGrid);
    v->addWidget(buildControlPanel(), 1);

    // The memo follows the set through open, close, reset and moves of the current row.
    for (auto signal : {&DataSet::opened, &DataSet::closed, &DataSet::reset})
        connect(&switches, signal, this, &ShiftSettingsWindow::loadMemo);
    connect(&switches, &DataSet::currentChanged, this, &ShiftSettingsWindow::loadMemo);
    // Only a change to the current row reloads the memo; changes to other rows leave it alone.
    connect(&switches, &DataSet::rowChanged, this, [this, &switches](int row) {
        if (row == switches.currentRow()) loadMemo();
    });
    return right;
}

QWidget* ShiftSettingsWindow::buildControlPanel()
{
    QWidget* grey = panel(this, QColor(128, 128, 128));
    grey->setMinimumHeight(332);
    auto* v = new QVBoxLayout(grey);
    v->setContentsMargins(5, 6, 6, 6);
    v->setSpacing(4);

    // A short label says what the white box holds; the hint alone was not enough.
    m_memoLabel = new QLabel(QStringLiteral("例外部门或人员："), grey);
    m_memoLabel->setStyleSheet(QStringLiteral("color: white;"));
    v->addWidget(m_memoLabel);

    m_memo = new QPlainTextEdit(grey);
    m_memo->setObjectName(QStringLiteral("DBMemo1"));
    m_memo->setFixedSize(240, 125);
    m_memo->setToolTip(MemoHint);
    // The filter posts the row when the memo loses focus; see eventFilter.
    m_memo->installEventFilter(this);
    // textChanged also fires on setPlainText, and memoEdited skips those calls through
    // m_loadingMemo.
    connect(m_memo, &QPlainTextEdit::textChanged, this, &ShiftSettingsWindow::memoEdited);
    v->addWidget(m_memo);

    m_switchNavigator = new DataSetNavigator(&m_session.switchSet(), grey);
    m_switchNavigator->setObjectName(QStringLiteral("DBNavigator2"));
    m_switchNavigator->setFixedSize(240, 25);
    m_switchNavigator->setChangeGuard([this] { m_session.requireIdle(); });
    v->addWidget(m_switchNavigator);

    v->addWidget(buildThresholdRow(m_graceEdit, Thresholds::Kind::Grace, QString(), QStringLiteral("分钟内不计迟到")));
    v->addWidget(buildThresholdRow(m_missingEdit, Thresholds::Kind::Missing, QStringLiteral("迟到或早退"),
                                   QStringLiteral("分钟记未打卡")));
    // The grace edit is named Edit2 and the missing edit Edit1, although the grace row comes first
    // in the layout.
    m_graceEdit->setObjectName(QStringLiteral("Edit2"));
    m_missingEdit->setObjectName(QStringLiteral("Edit1"));

    m_emptyButton = new QToolButton(grey);
    m_emptyButton->setObjectName(QStringLiteral("SpeedButton1"));
    m_emptyButton->setText(QStringLiteral("清空考勤库数据"));
    m_emptyButton->setFixedSize(208, 33);
    m_emptyButton->setStyleSheet(QStringLiteral("color: red;"));
    connect(m_emptyButton, &QToolButton::clicked, this, &ShiftSettingsWindow::emptyAttendanceTables);
    v->addWidget(m_emptyButton, 0, Qt::AlignHCenter);
    v->addWidget(buildPasswordRow(grey));
    v->addStretch(1);
    return grey;
}

QWidget* ShiftSettingsWindow::buildPasswordRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setFixedSize(240, 27);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(3);
    const auto button = [&](QPushButton*& b, const char* name, const QString& text, void (ShiftSettingsWindow::*slot)()) {
        b = new QPushButton(text, row);
        b->setObjectName(QLatin1String(name));
        b->setFixedHeight(25);
        connect(b, &QPushButton::clicked, this, slot);
        h->addWidget(b);
    };
    button(m_setPassword, "setPassword", QStringLiteral("设置密码…"), &ShiftSettingsWindow::setPassword);
    button(m_changePassword, "changePassword", QStringLiteral("修改密码…"), &ShiftSettingsWindow::changePassword);
    button(m_removePassword, "removePassword", QStringLiteral("取消密码…"), &ShiftSettingsWindow::removePassword);
    m_setPassword->setToolTip(QStringLiteral("数据库现在用程序内置的密钥加密：有本程序的人都能打开它。设置自己的密码后，只有知道密码的人能打开。"));
    return row;
}

// Only what applies to the file as it is can be pressed.
void ShiftSettingsWindow::showPasswordState()
{
    // own stays false when isSet throws, and then only the set button is enabled.
    bool own = false;
    guarded(this, [&] { own = PasswordSetting::isSet(m_session); });
    m_setPassword->setEnabled(!own);
    m_changePassword->setEnabled(own);
    m_removePassword->setEnabled(own);
}

namespace {

// The new password, asked twice; nothing when the user cancels.
std::optional<QByteArray> askNewPassword(QWidget* parent, const QString& caption)
{
    const auto first = Dialogs::askPassword(parent, caption, QStringLiteral("新密码："));
    if (!first) return std::nullopt;
    const auto again = Dialogs::askPassword(parent, caption, QStringLiteral("再输入一次新密码："));
    if (!again) return std::nullopt;
    // A throw from checkNew leaves through the caller's guarded block before any rekey happens.
    PasswordSetting::checkNew(*first, *again);
    return first->toUtf8();
}

// The current password, checked; nothing when the user cancels.
bool currentPasswordGiven(QWidget* parent, Session& session, const QString& caption)
{
    const auto given = Dialogs::askPassword(parent, caption, QStringLiteral("当前密码："));
    if (!given) return false;
    // A wrong password throws instead of returning false, so false means only that the user
    // cancelled.
    if (!PasswordSetting::matches(session, given->toUtf8())) throw CommandRefused(QStringLiteral("密码错误。密码未改变。"));
    return true;
}

} // namespace

void ShiftSettingsWindow::setPassword()
{
    guarded(this, [this] {
        // This refuses before any dialog opens while the session is not idle.
        m_session.requireIdle();
        const auto next = askNewPassword(this, QStringLiteral("设置密码"));
        if (next) rekey(*next, QStringLiteral("已设置密码：以后打开数据库时要输入它。请记住它，忘记了就无法打开数据库。"));
    });
    // Runs whether the change went through, was cancelled or failed, so the buttons follow the
    // file's state.
    showPasswordState();
}

void ShiftSettingsWindow::changePassword()
{
    guarded(this, [this] {
        m_session.requireIdle();
        if (!currentPasswordGiven(this, m_session, QStringLiteral("修改密码"))) return;
        const auto next = askNewPassword(this, QStringLiteral("修改密码"));
        if (next) rekey(*next, QStringLiteral("已修改密码。"));
    });
    showPasswordState();
}

void ShiftSettingsWindow::removePassword()
{
    guarded(this, [this] {
        m_session.requireIdle();
        if (!currentPasswordGiven(this, m_session, QStringLiteral("取消密码"))) return;
        if (!Dialogs::confirm(this, QStringLiteral("取消密码后，数据库回到程序内置的密钥：有本程序的人都能打开它。确定取消密码吗？")))
            return;
        // The new password here is an empty QByteArray; the confirmation and the message both
        // describe it as the built-in key.
        rekey(QByteArray(), QStringLiteral("已取消密码，数据库回到程序内置的密钥。"));
    });
    showPasswordState();
}

void ShiftSettingsWindow::rekey(const QByteArray& newPassword, const QString& done)
{
    // apply is given a runner that does its work through runBeside, so the window keeps painting
    // under the busy note. apply returns the path of the backup shown below.
    const QString backup = PasswordSetting::apply(m_session, newPassword, [this](const std::function<void()>& work) {
        runBeside(this, QStringLiteral("正在更改数据库的密码……"), work);
    });
    Dialogs::showInfo(this, done + QStringLiteral("\n更改前的备份：“%1”").arg(QDir::toNativeSeparators(backup)));
}

QWidget* ShiftSettingsWindow::buildThresholdRow(QLineEdit*& edit, Thresholds::Kind kind, const QString& before,
                                   const QString& after)
{
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setFixedSize(240, 33);
    auto* h = new QHBoxLayout(frame);
    h->setContentsMargins(6, 3, 6, 3);
    h->setSpacing(4);
    if (!before.isEmpty()) h->addWidget(new QLabel(before, frame));
    // edit is a reference to the caller's member, so m_graceEdit or m_missingEdit is set here.
    edit = new QLineEdit(frame);
    edit->setFixedWidth(40);
    edit->setAlignment(Qt::AlignRight);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background-color: lime; color: black; }"));
    h->addWidget(edit);
    h->addWidget(new QLabel(after, frame));
    h->addStretch(1);
    // kind is captured by value, so each edit stores its own threshold.
    connect(edit, &QLineEdit::editingFinished, this, [this, kind] { storeThreshold(kind); });
    return frame;
}

void ShiftSettingsWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Runs on every show, not only the first, so the sets, thresholds and password state are read
    // afresh each time.
    openOnShow();
}

void ShiftSettingsWindow::openOnShow()
{
    // Each step is guarded separately, so a failure to open the sets still lets the thresholds and
    // password state load.
    guarded(this, [this] { m_commands.openDataSets(); });
    loadThreshold(Thresholds::Kind::Grace);
    loadThreshold(Thresholds::Kind::Missing);
    showPasswordState();
}

void ShiftSettingsWindow::disableShift()
{
    guarded(this, [this] { m_commands.switchShiftOff(); });
}

void ShiftSettingsWindow::enableShift()
{
    guarded(this, [this] { m_commands.switchShiftOn(); });
}

void ShiftSettingsWindow::emptyAttendanceTables()
{
    guarded(this, [this] {
        // describeEmptying also runs inside guarded, so a failure there ends the command before
        // anything is emptied.
        if (Dialogs::confirm(this, ShiftSettings::emptyingQuestion(m_commands.describeEmptying())))
            m_commands.emptyAttendanceTables();
    });
}

// The exception memo follows but_ of the switch grid's current row.
void ShiftSettingsWindow::loadMemo()
{
    DataSet& ds = m_session.switchSet();
    // Without an open set, a current row and a but_ field, the memo is cleared and made read-only.
    const bool bound = ds.isOpen() && ds.currentRow() >= 0 && ds.fieldIndex(QStringLiteral("but_")) >= 0;
    const QString text = bound ? ds.text(QStringLiteral("but_")) : QString();
    m_memo->setReadOnly(!bound);
    // Equal text is left alone, so the memo keeps its cursor and no textChanged fires.
    if (m_memo->toPlainText() == text) return;
    m_loadingMemo = true;
    m_memo->setPlainText(text);
    m_loadingMemo = false;
}

// Typing edits the row at once, so whoever posts next (leaving the row, the
// memo losing the focus, the analysis) writes the list.
void ShiftSettingsWindow::memoEdited()
{
    if (m_loadingMemo || m_memo->isReadOnly()) return;
    DataSet& ds = m_session.switchSet();
    const bool ok = guarded(this, [&] {
        m_session.requireIdle();
        ds.setValue(QStringLiteral("but_"), Value(m_memo->toPlainText()));
    });
    // A refused edit puts the row's stored text back into the memo, since that text now differs
    // from what was typed.
    if (!ok) loadMemo();
}

bool ShiftSettingsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_memo && event->type() == QEvent::FocusOut) {
        DataSet& ds = m_session.switchSet();
        // The row is posted only when it has pending changes, so a focus change without typing
        // writes nothing.
        if (ds.isOpen() && ds.hasPendingChanges()) guarded(this, [&] { ds.post(); });
    }
    // The event is passed on, not consumed, so the memo still gets its FocusOut.
    return QWidget::eventFilter(watched, event);
}

QLineEdit* ShiftSettingsWindow::thresholdEdit(Thresholds::Kind kind) const
{
    return kind == Thresholds::Kind::Grace ? m_graceEdit : m_missingEdit;
}

void ShiftSettingsWindow::loadThreshold(Thresholds::Kind kind)
{
    QLineEdit* edit = thresholdEdit(kind);
    // When reading fails, the edit is emptied rather than left showing an older value.
    if (!guarded(this, [&] { edit->setText(m_thresholds.storedText(kind)); })) edit->clear();
}

bool ShiftSettingsWindow::storeThreshold(Thresholds::Kind kind)
{
    // isModified is false when nothing was typed since the last setText, so an untouched edit
    // counts as stored.
    QLineEdit* edit = thresholdEdit(kind);
    // The message box of a refusal takes the focus and finishes the edit again.
    if (m_storingThreshold || !edit->isModified()) return true;
    m_storingThreshold = true;
    // A refusal keeps the old value stored; loadThreshold then writes that value back into the
    // edit, and setText resets isModified.
    const bool stored = guarded(this, [&] { m_thresholds.store(kind, edit->text()); });
    loadThreshold(kind); // the stored value, whether stored now or kept
    m_storingThreshold = false;
    return stored;
}

// Closing posts whatever is still typed, with its checks; a refusal keeps the
// window open with its message rather than dropping the edit.
void ShiftSettingsWindow::closeEvent(QCloseEvent* e)
{
    // The && stops at the first failure in the order slot grid, switch grid, grace, missing; later
    // steps are not tried and the window stays open.
    const bool posted = m_slotGrid->finishEditing() && m_switchGrid->finishEditing() &&
                        storeThreshold(Thresholds::Kind::Grace) && storeThreshold(Thresholds::Kind::Missing);
    if (!posted) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}
