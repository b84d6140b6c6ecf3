/*
 * Binds a layout to a data set held by reference; paint passes both to ReportRenderer::paint.
 */
#include "reports/reportform.h"
#include "reports/reportrenderer.h"

ReportForm::ReportForm(DataSet& data, ReportLayouts::Layout layout, QObject* parent)
    : QObject(parent), m_data(data), m_layout(std::move(layout))
{
}

int ReportForm::paint(QPainter& painter, QPagedPaintDevice& device, const WorkCheck& check) const
{
    return ReportRenderer::paint(painter, device, m_layout, m_data, check);
}
