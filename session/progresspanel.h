#pragma once
#include <QString>
#include <QStringList>

// The progress panel that long commands write to (the memo over the main window's punch grid,
// stdout on the command line). The base keeps the lines for tests.
class ProgressPanel {
public:
    virtual ~ProgressPanel() = default;
    virtual void showPanel() { m_visible = true; }
    virtual void hidePanel() { m_visible = false; }
    virtual void clear() { m_lines.clear(); }
    virtual void addLine(const QString& line) { m_lines << line; }
    // How far a long step has come ("已读取 20000 条记录……"): shown in place
    // of the last such line until the next addLine, never kept in lines().
    virtual void progress(const QString& line) { m_progress = line; }
    const QString& lastProgress() const { return m_progress; }
    bool isVisible() const { return m_visible; }
    const QStringList& lines() const { return m_lines; }

private:
    bool m_visible = false;
    QStringList m_lines;
    QString m_progress;
};
