#pragma once
#include "store/errors.h"
#include <QString>
#include <QtGlobal>
#include <functional>
#include <utility>

// What long work is handed: where to say how far it has come (done of
// total; total 0 when not known) and whether the user asked it to stop.
// Made empty, or from a bare stop question, it reports nowhere.
class WorkCheck {
public:
    using Stop = std::function<bool()>;
    using Steps = std::function<void(qint64 done, qint64 total)>;

    WorkCheck() = default;
    WorkCheck(Stop stop, Steps steps = {}) : m_stop(std::move(stop)), m_steps(std::move(steps)) {}

    bool stopRequested() const { return m_stop && m_stop(); }
    void steps(qint64 done, qint64 total) const
    {
        if (m_steps) m_steps(done, total);
    }
    // Reports and ends the work with stopped when asked to.
    void at(qint64 done, qint64 total, const QString& stopped) const
    {
        steps(done, total);
        if (stopRequested()) throw WorkStopped(stopped);
    }

    // For one part of the work, which counts from 0: its steps come after
    // `before` of `all`.
    WorkCheck part(qint64 before, qint64 all) const
    {
        if (!m_steps) return *this;
        return WorkCheck(m_stop, [steps = m_steps, before, all](qint64 done, qint64) { steps(before + done, all); });
    }

private:
    Stop m_stop;
    Steps m_steps;
};
