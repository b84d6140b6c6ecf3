#pragma once
#include "session/progresspanel.h"
#include <QElapsedTimer>
#include <QStringList>
#include <functional>

// A worker thread's progress panel: gathers the lines and hands them on at
// most every 100 ms (and at flush), so that long work's lines cost the
// window less than the work itself. The handler runs on the worker's thread
// and passes them on (a queued signal).
class BatchingPanel : public ProgressPanel {
public:
    // cleared: the panel was emptied before these lines; visible: as it is
    // now; progress: the latest progress line, or empty.
    using Handler = std::function<void(bool cleared, const QStringList& lines, bool visible, const QString& progress)>;

    explicit BatchingPanel(Handler handler) : m_handler(std::move(handler)) { m_clock.start(); }
    void showPanel() override { m_visible = true; }
    void hidePanel() override { m_visible = false; }
    void clear() override
    {
        m_cleared = true;
        m_pending.clear();
    }
    void addLine(const QString& line) override
    {
        m_pending << line;
        m_progress.clear();
        if (m_clock.elapsed() >= 100) flush();
    }
    // A long step's count comes every few thousand rows: each is passed on at once.
    void progress(const QString& line) override
    {
        m_progress = line;
        flush();
    }
    void flush()
    {
        m_handler(m_cleared, m_pending, m_visible, m_progress);
        m_cleared = false;
        m_pending.clear();
        m_progress.clear();
        m_clock.restart();
    }

private:
    Handler m_handler;
    QElapsedTimer m_clock;
    QStringList m_pending;
    QString m_progress;
    bool m_cleared = false, m_visible = false;
};
