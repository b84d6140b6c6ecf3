#include "app/memopanel.h"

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
    m_memo->clear();
}

void MemoPanel::addLine(const QString& line)
{
    ProgressPanel::addLine(line);
    m_memo->appendPlainText(line);
}
