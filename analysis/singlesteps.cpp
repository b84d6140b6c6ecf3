/*
 * Each single engine step reads a fresh model for ctx.CurrentEmployeeNo, runs one DayModel method
 * in its own transaction, and applies that model's writes. It then passes the lines to the
 * progress panel and copies the model's context back into ctx.
 */
#include "analysis/analysisengine.h"
#include "analysis/runinputreader.h"
#include "analysis/runwriter.h"
#include "store/database.h"

// One step of the model on the session's connection and context, its writes
// applied at once.
template <class Step>
void AnalysisEngine::singleStep(Step step, bool writeSwitches)
{
    Database& db = m_session.db();
    // The employee whose leftovers the model marks is the current employee itself.
    const Value who(ctx.CurrentEmployeeNo);
    DayModel model(RunInputReader::read(db, ctx.CurrentEmployeeNo, ctx, who));
    // The session context replaces whatever the model took from the read, and any change the step
    // makes to it returns to ctx at the end.
    model.context() = ctx;
    Transaction tx(db);
    RunWriter writer(db);
    step(model, writer);
    writer.apply(model.takeWrites());
    if (writeSwitches) writer.writeSwitches(model.switches());
    tx.commit();
    // Lines reach the panel only once the commit has returned.
    for (const QString& line : model.takeLines()) m_session.progress().addLine(line);
    ctx = model.context();
}

void AnalysisEngine::applyEligibility()
{
    if (ctx.AnalysisRunning == 0) return;
    singleStep([](DayModel& m, RunWriter&) { m.applyEligibility(); }, true);
}

void AnalysisEngine::buildDayWindow()
{
    if (ctx.AnalysisRunning == 0) return;
    // The day table is written inside the step, before apply. The shift lines are shown at once,
    // so they appear between the two progress messages.
    singleStep([this](DayModel& m, RunWriter& w) {
        m.buildDayWindow();
        w.writeDayTable(m.dayWindow());
        m_session.progress().addLine(QStringLiteral("正在分析班次......"));
        m.chooseShift();
        for (const QString& line : m.takeLines()) m_session.progress().addLine(line);
        m_session.progress().addLine(QStringLiteral("正在标记分析结果......"));
        m.markDay();
    });
}

void AnalysisEngine::chooseShift()
{
    if (ctx.AnalysisRunning == 0) return;
    std::vector<PunchRow> window;
    // Rebuilds the window from kqkday, in the order buildDayWindow inserted it. These rows keep
    // timed false, so chooseShift reads dksj itself.
    const QueryResult rows = m_session.db().query(
        QStringLiteral("select id,bm,xm,ygbh,dksj,bz,js,nyr,shi from kqkday where ygbh=:bhbh order by rowid"),
        {{":bhbh", ctx.CurrentEmployeeNo}});
    for (const auto& r : rows.rows) {
        PunchRow p;
        Value* fields[] = {&p.id, &p.bm, &p.xm, &p.ygbh, &p.dksj, &p.bz, &p.js, &p.nyr, &p.shi};
        for (int i = 0; i < 9; ++i) *fields[i] = r[i];
        window.push_back(std::move(p));
    }
    singleStep([&](DayModel& m, RunWriter&) {
        m.useDayWindow(window);
        m.chooseShift();
    });
}

// Unlike the three steps above, these run without checking ctx.AnalysisRunning and write no
// switches.
void AnalysisEngine::evaluateFirstOnDuty() { singleStep([](DayModel& m, RunWriter&) { m.evaluateFirstOnDuty(); }); }
void AnalysisEngine::evaluateThirdOnDuty() { singleStep([](DayModel& m, RunWriter&) { m.evaluateThirdOnDuty(); }); }
void AnalysisEngine::evaluateOnlySlot() { singleStep([](DayModel& m, RunWriter&) { m.evaluateOnlySlot(); }); }
void AnalysisEngine::evaluateSecondOffDuty() { singleStep([](DayModel& m, RunWriter&) { m.evaluateSecondOffDuty(); }); }
void AnalysisEngine::evaluateLastOffDuty() { singleStep([](DayModel& m, RunWriter&) { m.evaluateLastOffDuty(); }); }
void AnalysisEngine::evaluateOvernightOffDuty() { singleStep([](DayModel& m, RunWriter&) { m.evaluateOvernightOffDuty(); }); }
