/*
 * Owns the database connection and the four data sets the windows share. The sets are built
 * without a database; db() opens the file on first call and attaches it to all four, which is why
 * openLists and refreshPunchList call db() before opening anything. Scrolling the employee list
 * reloads the punch list for that employee. The analysing flag and the busy refusal together drive
 * busyChanged and requireIdle.
 */
#include "session/session.h"
#include "store/errors.h"

Session::Session(const QString& databasePath, QObject* parent) : QObject(parent), m_path(databasePath)
{
    m_punchList = std::make_unique<DataSet>(nullptr, QStringLiteral("select * from kqk where ygbh=:dd "));
    m_punchList->setParam(QStringLiteral("dd"), Value(QStringLiteral("%")));
    m_employeeList = std::make_unique<DataSet>(nullptr, QStringLiteral("select bm,xm,ygbh from kqk group by bm,xm,ygbh"));
    m_slotSet = std::make_unique<DataSet>(nullptr, QStringLiteral("SELECT * FROM DKSJSZK"));
    m_switchSet = std::make_unique<DataSet>(nullptr, QStringLiteral("select * from bcmsz"));
    connect(m_employeeList.get(), &DataSet::afterScroll, this, &Session::onEmployeeScroll);
    // Another employee cannot be chosen while a run analyses the current one.
    m_employeeList->setMoveGuard([this] { requireIdle(); });
}

Session::~Session() = default;

Database& Session::db()
{
    if (!m_db) {
        m_db = Database::open(m_path);
        for (DataSet* ds : {m_punchList.get(), m_employeeList.get(), m_slotSet.get(), m_switchSet.get()})
            ds->setDatabase(m_db.get());
    }
    return *m_db;
}

void Session::execCommand(const QString& sql, const Params& params) { db().exec(sql, params); }

void Session::openOnShow()
{
    openLists();
    loadSettings();
}

void Session::openLists()
{
    db();
    m_employeeList->open();
    m_punchList->open();
}

void Session::releaseDatabase()
{
    requireIdle();
    // An edit under way in the settings window goes in first, or is refused.
    for (DataSet* ds : {m_slotSet.get(), m_switchSet.get()})
        if (ds->isOpen()) ds->post();
    // A post that throws leaves the connection open, since closing only begins here.
    closeLists();
    for (DataSet* ds : {m_punchList.get(), m_employeeList.get(), m_slotSet.get(), m_switchSet.get()}) ds->setDatabase(nullptr);
    m_db.reset();
}

void Session::closeLists()
{
    m_punchList->close();
    m_employeeList->close();
}

RunSettings Session::loadSettings() { return RunSettings::read(db()); }

void Session::setAnalysing(bool on)
{
    if (m_analysing == on) return;
    // busyChanged fires only when isBusy flips: turning analysis on while a busy refusal is
    // already set emits analysingChanged alone.
    const bool was = isBusy();
    m_analysing = on;
    emit analysingChanged(on);
    if (was != isBusy()) emit busyChanged(isBusy());
}

void Session::onEmployeeScroll()
{
    m_punchList->close();
    m_punchList->setParam(QStringLiteral("dd"), m_employeeList->value(QStringLiteral("ygbh")));
    m_punchList->open();
    // Empty when the employee has no punches; otherwise it is taken from the reopened punch list.
    m_selection.employeeNo = m_punchList->isEmpty() ? QString() : m_punchList->text(QStringLiteral("ygbh"));
    m_punchList->sort(QStringLiteral("dksj ASC"));
}

void Session::refreshPunchList()
{
    db();
    m_punchList->close();
    m_punchList->open();
    m_punchList->sort(QStringLiteral("dksj ASC"));
}

void Session::titleSort(DataSet& ds, const QString& field)
{
    // The flag is shared by all grids: it starts at 1, so the first click anywhere sorts DESC and
    // the next sorts ASC.
    m_sortToggle = -m_sortToggle;
    ds.sort(field + (m_sortToggle == 1 ? QStringLiteral(" ASC") : QStringLiteral(" DESC")));
}

void Session::setBusy(const QString& refusal)
{
    const bool was = isBusy();
    m_busy = refusal;
    if (was != isBusy()) emit busyChanged(isBusy());
}

void Session::requireIdle() const
{
    if (m_analysing)
        throw CommandRefused(QStringLiteral("正在分析数据，请先停止分析再执行此操作。"));
    if (!m_busy.isEmpty()) throw CommandRefused(m_busy);
}
