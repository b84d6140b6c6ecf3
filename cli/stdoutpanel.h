#pragma once
#include "session/progresspanel.h"
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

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
        endProgress();
        m_out << line << '\n';
        if (++m_unflushed >= 50) flush();
    }
    void hidePanel() override
    {
        ProgressPanel::hidePanel();
        endProgress();
        flush();
    }
    // On a terminal only, on stderr, each over the last: stdout stays what
    // scripts read.
    void progress(const QString& line) override
    {
        ProgressPanel::progress(line);
        if (!isatty(STDERR_FILENO)) return;
        std::fprintf(stderr, "\r%s\033[K", line.toLocal8Bit().constData());
        std::fflush(stderr);
        m_progressShown = true;
    }

private:
    void endProgress()
    {
        if (!m_progressShown) return;
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
        m_progressShown = false;
    }
    void flush()
    {
        m_out.flush();
        m_unflushed = 0;
    }
    QTextStream& m_out;
    int m_unflushed = 0;
    bool m_progressShown = false;
};
