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
    m_writer->writeSwitches(model.switches());
    m_writer->writeSlots(model.slotRows());
    if (model.hasDayWindow()) m_writer->writeDayTable(model.dayWindow());
}

void EmployeeRun::fillOutcome(RunOutcome& out, DayModel& model, DayModel& finals, bool touched, bool stopped) const
{
    out.stopped = stopped;
    out.slotsTouched = touched;
    out.context = model.context();
    out.slotRows = finals.slotRows();
    out.slotOrder = finals.slotOrder();
    out.switches = finals.switches();
}

// One day in memory; its writes are returned, not yet applied.
std::vector<PlannedWrite> EmployeeRun::analyseDay(DayModel& model, bool& stopped)
{
    model.applyEligibility();
    model.buildDayWindow();
    m_panel.addLine(QStringLiteral("正在分析班次......"));
    model.chooseShift();
    flushLines(model);
    // A stop here leaves the day unmarked; its matching stays, as the day's end would keep it.
    if (!m_keepGoing()) stopped = true;
    m_panel.addLine(QStringLiteral("正在标记分析结果......"));
    if (stopped) return {};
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
void EmployeeRun::failDay(const std::shared_ptr<const RunInput>& input, DayModel& model, int daysDone, bool writing, RunOutcome& out)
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
    fillOutcome(out, model, redo, daysDone > 0, false);
}

void EmployeeRun::run(const QString& employee, const AnalysisContext& context, const Value& postPassEmployee,
                      RunOutcome& out)
{
    bool stopped = !m_keepGoing();
    m_panel.showPanel();
    m_panel.clear();
    m_panel.addLine(QStringLiteral("正在分析打卡数据，请耐心等待......"));
    RunWriter writer(m_db);
    m_writer = &writer;
    Transaction tx(m_db);
    const auto input = std::make_shared<const RunInput>(RunInputReader::read(m_db, employee, context, postPassEmployee));
    DayModel model(input);
    int daysDone = 0; // days analysed, a stopped day's matching included
    while (model.findNextDay()) {
        flushLines(model);
        if (stopped) continue;
        const QString processedBefore = model.context().ProcessedDays;
        bool writing = false;
        try {
            const std::vector<PlannedWrite> writes = analyseDay(model, stopped);
            writing = true;
            writer.apply(writes);
            ++daysDone;
        } catch (const TvError& e) {
            flushLines(model);
            AnalysisContext& ctx = model.context();
            ctx.ProcessedDays = processedBefore;
            failDay(input, model, daysDone, writing, out);
            tx.commit();
            throw DatabaseError(QStringLiteral("分析 %1 %2 %3 时出错：%4")
                                    .arg(ctx.CurrentDept, ctx.CurrentName, ctx.CurrentDay, e.message()));
        }
    }
    m_panel.addLine(QStringLiteral("完成分析！"));
    m_panel.hidePanel();
    if (!stopped) {
        model.markLeftovers();
        writer.apply(model.takeWrites());
        if (!(Value(employee) == postPassEmployee)) writer.markLeftoversOf(postPassEmployee);
    }
    writeFinals(model, daysDone > 0);
    tx.commit();
    fillOutcome(out, model, model, daysDone > 0, stopped);
}
