#include "analysis/employeerun.h"
#include "analysis/runinputreader.h"
#include "analysis/runwriter.h"
#include "app/progresspanel.h"
#include "store/database.h"
#include "store/errors.h"

void EmployeeRun::flushLines(DayModel& model)
{
    for (const QString& line : model.takeLines()) m_panel.addLine(line);
}

EmployeeRun::Finals EmployeeRun::finalsOf(DayModel& model, bool touched) const
{
    return {model.slotRows(), model.slotOrder(), model.switches(), model.dayWindow(), touched, model.hasDayWindow()};
}

// The slot rows' working values, the switches and the day table: written once
// a run, as the last finished day left them.
void EmployeeRun::writeFinals(const Finals& f)
{
    if (!f.touched) return;
    m_writer->writeSwitches(f.switches);
    m_writer->writeSlots(f.slotRows);
    if (f.windowBuilt) m_writer->writeDayTable(f.window);
}

void EmployeeRun::fillOutcome(RunOutcome& out, DayModel& model, const Finals& f, bool stopped) const
{
    out.stopped = stopped;
    out.slotsTouched = f.touched;
    out.context = model.context();
    out.slotRows = f.slotRows;
    out.slotOrder = f.order;
    out.switches = f.switches;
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

// A day whose writes failed is undone by writing the days before it again in
// a fresh transaction: a savepoint a day would cost more than the writes, as
// the cipher encrypts each page a savepoint first touches for its journal.
void EmployeeRun::writeAgain(const std::vector<std::vector<PlannedWrite>>& days, const Finals& finals)
{
    m_db.rollback();
    m_db.beginTransaction();
    RunWriter again(m_db);
    m_writer = &again;
    for (const auto& writes : days) again.apply(writes);
    writeFinals(finals);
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
    DayModel model(RunInputReader::read(m_db, employee, context, postPassEmployee));
    Finals committed = finalsOf(model, false);
    std::vector<std::vector<PlannedWrite>> written;
    while (model.findNextDay()) {
        flushLines(model);
        if (stopped) continue;
        const QString processedBefore = model.context().ProcessedDays;
        bool writing = false;
        try {
            std::vector<PlannedWrite> writes = analyseDay(model, stopped);
            writing = true;
            writer.apply(writes);
            written.push_back(std::move(writes));
            committed = finalsOf(model, true);
        } catch (const TvError& e) {
            flushLines(model);
            AnalysisContext& ctx = model.context();
            ctx.ProcessedDays = processedBefore;
            if (writing) writeAgain(written, committed);
            else writeFinals(committed);
            tx.commit();
            fillOutcome(out, model, committed, stopped);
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
    writeFinals(committed);
    tx.commit();
    fillOutcome(out, model, committed, stopped);
}
