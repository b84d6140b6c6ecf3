#pragma once
#include "session/progresspanel.h"
#include <QPlainTextEdit>

// The progress panel: a black memo with white text, over the punch grid.
class MemoPanel : public ProgressPanel {
public:
    explicit MemoPanel(QPlainTextEdit* memo) : m_memo(memo) {}
    void showPanel() override;
    void hidePanel() override;
    void clear() override;
    void addLine(const QString& line) override;
    // Painted at once: the step that reports it keeps the event loop waiting.
    void progress(const QString& line) override;

private:
    void dropProgressLine();
    QPlainTextEdit* m_memo;
    bool m_progressShown = false;
};
