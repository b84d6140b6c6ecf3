/*
 * Mirrors each ProgressPanel call onto a plain-text memo that holds at most one passing progress
 * line, always at its end. Each added line or progress text first drops the previous progress
 * line, so progress texts replace one another while added lines stay.
 */
#include "app/memopanel.h"
#include <QTextBlock>
#include <QTextCursor>

void MemoPanel::showPanel()
{
    ProgressPanel::showPanel();
    m_memo->show();
    m_memo->raise();
}

void MemoPanel::hidePanel()
{
    ProgressPanel::hidePanel();
    m_memo->hide();
}

void MemoPanel::clear()
{
    ProgressPanel::clear();
    m_progressShown = false;
    m_memo->clear();
}

void MemoPanel::addLine(const QString& line)
{
    ProgressPanel::addLine(line);
    dropProgressLine();
    m_memo->appendPlainText(line);
}

void MemoPanel::progress(const QString& line)
{
    ProgressPanel::progress(line);
    dropProgressLine();
    m_memo->appendPlainText(line);
    m_progressShown = true;
    m_memo->repaint();
}

void MemoPanel::dropProgressLine()
{
    // Without this flag, an ordinary last line would be erased.
    if (!m_progressShown) return;
    m_progressShown = false;
    QTextCursor c(m_memo->document());
    c.movePosition(QTextCursor::End);
    c.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    c.deletePreviousChar(); // the line break before it
}
