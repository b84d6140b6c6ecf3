/*
 * Paints a banded report layout onto a paged device, working in millimetres. paint first maps each
 * Field item of the title and detail bands to a data column, so a missing field throws before
 * anything is drawn. BandPainter then draws the title band once and one detail band per row,
 * turning millimetres into device pixels by the device's logical DPI. Page breaks come from a
 * running vertical position checked against the height of the paint rectangle. setUpPage or
 * setUpLandscapePage sets the page layout before a painter begins.
 */
#include "reports/reportrenderer.h"
#include "reports/reportfonts.h"
#include "store/errors.h"
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

using namespace ReportLayouts;

namespace {

// The pixels-per-millimetre scale is read once in the constructor; at 1200 dpi one millimetre is
// 1200 / 25.4 ≈ 47.24 pixels.
class BandPainter {
public:
    BandPainter(QPainter& painter, QPaintDevice& device)
        : m_p(painter), m_device(device), m_xPerMm(device.logicalDpiX() / 25.4), m_yPerMm(device.logicalDpiY() / 25.4)
    {
    }

    // fields[i] is the data column of the band's item i (-1 for labels and rules).
    void paint(const Band& band, double topMm, const DataSet* data, int row, const std::vector<int>& fields)
    {
        // Items are painted in list order, so where boxes overlap a later item covers an earlier
        // one.
        for (size_t i = 0; i < band.items.size(); ++i) {
            const Item& item = band.items[i];
            switch (item.kind) {
            case Item::Kind::Rule:
                // A rule is its whole box filled black, so the item's height is the line's
                // thickness.
                m_p.fillRect(box(item.left, topMm + item.top, item.width, item.height), Qt::black);
                break;
            case Item::Kind::Label: paintLabel(item, topMm); break;
            case Item::Kind::Field: {
                // Row -1 (the title band, or the single detail band of an empty data set) gives
                // empty text, which paintText skips; data is read only for a non-negative row.
                const QString text = row >= 0 ? data->valueAt(row, fields[i]).toText() : QString();
                paintText(box(item.left, topMm + item.top, item.width, item.height), text, item);
                break;
            }
            }
        }
    }

private:
    QRectF box(double left, double top, double width, double height) const
    {
        return {left * m_xPerMm, top * m_yPerMm, width * m_xPerMm, height * m_yPerMm};
    }

    void paintLabel(const Item& item, double topMm)
    {
        QRectF r = box(item.left, topMm + item.top, item.width, item.height);
        // The measured advance is rounded up and given one more pixel so the clip does not cut the
        // last glyph; an advance of 37.2 makes a 39-pixel box.
        if (item.width <= 0) // sized to its text
            r.setWidth(std::ceil(QFontMetricsF(ReportFonts::font(item.font), &m_device).horizontalAdvance(item.text)) + 1);
        paintText(r, item.text, item);
    }

    // Lines that wrap below the box are left out; what is drawn stays inside it.
    void paintText(const QRectF& r, const QString& text, const Item& item)
    {
        if (text.isEmpty()) return;
        QTextLayout layout(text, ReportFonts::font(item.font), &m_device);
        QTextOption option(item.alignment);
        option.setWrapMode(item.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        layout.setTextOption(option);
        std::vector<int> shown;
        double y = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(r.width());
            // The first line is always kept, even when it is taller than the box, and is then
            // clipped; each later line stops the loop once it would overflow. With 20-pixel lines
            // in a 50-pixel box, lines at y 0 and 20 are kept and the third, ending at 60, stops
            // it.
            if (!shown.empty() && y + line.height() > r.height()) break;
            line.setPosition({0, y});
            shown.push_back(line.lineNumber());
            y += line.height();
        }
        layout.endLayout();
        // save and restore keep this clip and pen from reaching the items painted after it.
        m_p.save();
        m_p.setClipRect(r);
        m_p.setPen(Qt::black);
        // Lines were placed from 0, so each one is drawn offset by the box's top-left corner.
        for (int n : shown) layout.lineAt(n).draw(&m_p, r.topLeft());
        m_p.restore();
    }

    QPainter& m_p;
    QPaintDevice& m_device;
    double m_xPerMm, m_yPerMm;
};

// Gives one entry per band item, in item order, so paint can index it by item position; throws
// DatabaseError naming the report and the field when a Field item's name is not in the data set.
std::vector<int> fieldColumns(const Band& band, const DataSet& data, const QString& report)
{
    std::vector<int> cols;
    for (const Item& item : band.items) {
        int c = -1;
        if (item.kind == Item::Kind::Field) {
            c = data.fieldIndex(item.text);
            if (c < 0) throw DatabaseError(QStringLiteral("报表“%1”找不到字段 %2").arg(report, item.text));
        }
        cols.push_back(c);
    }
    return cols;
}

} // namespace

namespace ReportRenderer {

void setUpPage(QPagedPaintDevice& device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                     QPageLayout::Millimeter));
}

void setUpLandscapePage(QPagedPaintDevice& device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                     QPageLayout::Millimeter));
}

int paint(QPainter& painter, QPagedPaintDevice& device, const Layout& layout, const DataSet& data, const WorkCheck& check)
{
    if (!data.isOpen()) throw CommandRefused(QStringLiteral("报表“%1”的数据未打开").arg(layout.title));
    const std::vector<int> titleFields = fieldColumns(layout.titleBand, data, layout.title);
    const std::vector<int> detailFields = fieldColumns(layout.detailBand, data, layout.title);
    // Height inside the margins: 297 − 20 = 277 mm for A4 portrait with 10 mm margins.
    const double pageHeight = device.pageLayout().paintRect(QPageLayout::Millimeter).height();

    BandPainter bands(painter, device);
    // Counts the device's current page as the first one.
    int pages = 1;
    double y = 0;
    bands.paint(layout.titleBand, y, &data, -1, titleFields);
    y += layout.titleBand.height;
    // An empty data set still prints one detail band, with empty fields.
    const int rows = data.recordCount();
    // std::max runs the loop once when there are no rows, painting with row -1.
    for (int r = 0; r < std::max(rows, 1); ++r) {
        // Because of y > 0, a page never breaks before its first band, so a band taller than a
        // page is drawn once and runs off the page. The 1e-6 lets a band that ends exactly at the
        // page bottom stay. With a 277 mm page, a 30 mm title and 10 mm bands, 24 bands fit
        // (ending at 270); the 25th would end at 280 and starts page 2.
        if (y > 0 && y + layout.detailBand.height > pageHeight + 1e-6) {
            // check gets the row about to be painted and the row count before each new page, and
            // may stop the paint there.
            check.at(r, rows, QStringLiteral("已停止。"));
            device.newPage();
            ++pages;
            y = 0;
        }
        bands.paint(layout.detailBand, y, &data, r < rows ? r : -1, detailFields);
        y += layout.detailBand.height;
    }
    return pages;
}

} // namespace ReportRenderer
