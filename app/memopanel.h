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

private:
    QPlainTextEdit* m_memo;
};
