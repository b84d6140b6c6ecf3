#pragma once
#include "session/progresspanel.h"
#include <QTextStream>

// The progress panel of the command line: each line to stdout as it comes.
class StdoutPanel : public ProgressPanel {
public:
    explicit StdoutPanel(QTextStream& out) : m_out(out) {}
    ~StdoutPanel() override { m_out.flush(); }
    // Flushed when the panel is hidden or every 50 lines: a line a write
    // would cost a long analysis more than its days.
    void addLine(const QString& line) override
    {
        ProgressPanel::addLine(line);
        m_out << line << '\n';
        if (++m_unflushed >= 50) flush();
    }
    void hidePanel() override
    {
        ProgressPanel::hidePanel();
        flush();
    }

private:
    void flush()
    {
        m_out.flush();
        m_unflushed = 0;
    }
    QTextStream& m_out;
    int m_unflushed = 0;
};
