#include "analysis/employeerun.h"
#include "analysis/runinputreader.h"
#include "analysis/runwriter.h"
#include "session/progresspanel.h"
#include "store/database.h"
#include "store/errors.h"

void EmployeeRun::flushLines(DayModel& model)
{
    for (const QString& line : model.takeLines()) m_panel.addLine(line);
}

// The slot rows' working values, the switches and the day table: written once
// a run, as the last finished day left them.
void EmployeeRun::writeFinals(DayModel& model, bool touched)
{
    if (!touched) return;
    m_writer->writeDayShifts();
    m_writer->writeSwitches(model.switches());
    m_writer->writeSlots(model.slotRows());
    if (model.hasDayWindow()) m_writer->writeDayTable(model.dayWindow());
}

// One day in memory; its writes are returned, not yet applied.
std::vector<PlannedWrite> EmployeeRun::analyseDay(DayModel& model)
{
    model.applyEligibility();
    model.buildDayWindow();
    m_panel.addLine(QStringLiteral("正在分析班次......"));
    model.chooseShift();
    flushLines(model);
    m_panel.addLine(QStringLiteral("正在标记分析结果......"));
    model.markDay();
    return model.takeWrites();
}

// The days before a failed one, once more in memory: the model is
// deterministic, so this gives their writes and the values they left
// without keeping a copy of each day while the run goes well.
void EmployeeRun::redoDays(DayModel& redo, int days, std::vector<PlannedWrite>& writes) const
{
    for (int n = 0; n < days && redo.findNextDay(); ++n) {
        redo.applyEligibility();
        redo.buildDayWindow();
        redo.chooseShift();
        redo.markDay();
        for (PlannedWrite& w : redo.takeWrites()) writes.push_back(std::move(w));
    }
}

// A day failed: the days before it stay, written again when the failure came
// while its own writes were under way (a savepoint a day would cost more than
// the writes: the cipher encrypts each page a savepoint first touches).
void EmployeeRun::failDay(const std::shared_ptr<const RunInput>& input, int daysDone, bool writing)
{
    DayModel redo(input);
    std::vector<PlannedWrite> writes;
    redoDays(redo, daysDone, writes);
    if (writing) {
        m_db.rollback();
        m_db.beginTransaction();
        m_writer->forgetInserted();
        m_writer->apply(writes);
    }
    writeFinals(redo, daysDone > 0);
}

void EmployeeRun::run(const QString& employee, const RunSettings& settings, const Value& postPassEmployee,
                      RunOutcome& out)
{
    out = {};
    m_panel.showPanel();
    m_panel.clear();
    m_panel.addLine(QStringLiteral("正在分析打卡数据，请耐心等待......"));
    RunWriter writer(m_db);
    m_writer = &writer;
    Transaction tx(m_db);
    const auto input = std::make_shared<const RunInput>(RunInputReader::read(m_db, employee, settings, postPassEmployee));
    DayModel model(input);
    int daysDone = 0;
    while (!(out.stopped = !m_keepGoing()) && model.findNextDay()) {
        flushLines(model);
        bool writing = false;
        try {
            const std::vector<PlannedWrite> writes = analyseDay(model);
            writing = true;
            writer.apply(writes);
            ++daysDone;
            ++out.days;
            out.lastDay = model.currentDay();
        } catch (const TvError& e) {
            flushLines(model);
            failDay(input, daysDone, writing);
            tx.commit();
            const AnalysedDay& day = model.currentDay();
            throw DatabaseError(QStringLiteral("分析 %1 %2 %3 时出错：%4").arg(day.dept, day.name, day.day, e.message()));
        }
    }
    m_panel.addLine(QStringLiteral("完成分析！"));
    m_panel.hidePanel();
    if (!out.stopped) {
        model.markLeftovers();
        writer.apply(model.takeWrites());
        if (!(Value(employee) == postPassEmployee)) writer.markLeftoversOf(postPassEmployee);
    }
    writeFinals(model, daysDone > 0);
    tx.commit();
}
