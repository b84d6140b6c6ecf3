/*
 * Paints a MonthSheet onto a paged device as a grid of cells laid out in millimetres: three
 * employee columns, one narrow column per day and one column per shown total. paint takes the page
 * count and the rows per page from the device's paint rectangle. For each page it asks the
 * WorkCheck first, then has one SheetPage draw the top bands and column titles, that page's slice
 * of rows, and the footer with the legend and page number. SheetPage converts millimetres to
 * device units through the device's logical DPI, so every layout constant stays in millimetres.
 * writePdf passes this painting to the shared PDF writer with a landscape page set-up.
 */
#include "reports/monthsheetreport.h"
#include "reports/monthsheet.h"
#include "reports/reportfonts.h"
#include "reports/reportpdf.h"
#include "reports/reportrenderer.h"
#include "store/errors.h"
#include <QDir>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

using ReportLayouts::FontRole;

namespace {

// Millimetres.
constexpr double TitleBand = 9, DateBand = 5, HeadBand = 9, RowHeight = 5, FootBand = 8;
// The day columns share whatever width these fixed columns and the shown totals leave.
constexpr double BmWidth = 16, XmWidth = 14, YgbhWidth = 14, TotalWidth = 7.5;

// Holds the fonts, widths and shown totals for one sheet on one device; it is built once per paint
// and reused for every page, so it keeps references to the painter and the sheet.
class SheetPage {
public:
    SheetPage(QPainter& p, QPagedPaintDevice& device, const MonthSheet& sheet)
        : m_p(p), m_sheet(sheet), m_xPerMm(device.logicalDpiX() / 25.4), m_yPerMm(device.logicalDpiY() / 25.4)
    {
        const QRectF page = device.pageLayout().paintRect(QPageLayout::Millimeter);
        m_width = page.width();
        m_totals = sheet.shownTotals();
        // For example, a 277 mm wide page with 20 shown totals leaves 277 - 44 - 150 = 83 mm, so a
        // 30-day month gets about 2.77 mm per day.
        m_dayWidth = (m_width - BmWidth - XmWidth - YgbhWidth - TotalWidth * double(m_totals.size())) / sheet.dayCount();
        m_data = ReportFonts::font(FontRole::Data);
        // Names use 7 pt, and the narrow day and total cells use 6 pt.
        m_data.setPointSizeF(7);
        m_small = m_data;
        m_small.setPointSizeF(6);
        m_title = ReportFonts::font(FontRole::Title);
    }

    // The title, print date and header row repeat on every page, so each printed page can be read
    // on its own.
    void paintTop(const QDate& printDate)
    {
        text({0, 0, m_width, TitleBand}, m_sheet.title(), m_title, Qt::AlignCenter);
        text({0, TitleBand, m_width, DateBand},
             QStringLiteral("打印日期：%1").arg(printDate.toString(QStringLiteral("yyyy-MM-dd"))), m_data, Qt::AlignRight | Qt::AlignVCenter);
        const double y = TitleBand + DateBand;
        double x = 0;
        for (const auto& [title, w] : {std::pair{QStringLiteral("部门"), BmWidth}, {QStringLiteral("姓名"), XmWidth},
                                       {QStringLiteral("编号"), YgbhWidth}}) {
            cell({x, y, w, HeadBand}, title, m_data, Qt::black, false);
            x += w;
        }
        for (int d = 0; d < m_sheet.dayCount(); ++d) {
            // Rest-day headers get the same shading as the rest-day cells below them.
            cell({x, y, m_dayWidth, HeadBand}, QString::number(d + 1), m_small, Qt::black, m_sheet.isRestDay(d));
            x += m_dayWidth;
        }
        const QStringList titles = MonthSheet::totalTitles();
        for (int t : m_totals) {
            // Total titles wrap anywhere because each total column is only 7.5 mm wide.
            cell({x, y, TotalWidth, HeadBand}, titles[t], m_small, Qt::black, false, true);
            x += TotalWidth;
        }
    }

    // y is in millimetres from the top of the paint rectangle. row.days is indexed by day without
    // a check, so it must hold dayCount cells.
    void paintRow(const MonthSheetRow& row, double y)
    {
        double x = 0;
        for (const auto& [value, w] : {std::pair{row.bm, BmWidth}, {row.xm, XmWidth}, {row.ygbh, YgbhWidth}}) {
            cell({x, y, w, RowHeight}, value, m_small, Qt::black, false);
            x += w;
        }
        for (int d = 0; d < m_sheet.dayCount(); ++d) {
            const QString& mark = row.days[size_t(d)].mark;
            // The text colour comes from the mark's first sign. Shading is decided by the
            // calendar, so an empty cell on a rest day is still grey.
            cell({x, y, m_dayWidth, RowHeight}, mark, m_small, QColor::fromRgb(MonthSheet::markRgb(mark)),
                 m_sheet.isRestDay(d));
            x += m_dayWidth;
        }
        for (int t : m_totals) {
            // Time totals use totalText's default of one decimal place in hours.
            cell({x, y, TotalWidth, RowHeight}, MonthSheet::totalText(t, row.totals[size_t(t)]), m_small, Qt::black, false);
            x += TotalWidth;
        }
    }

    void paintFoot(double pageHeight, int page, int pages)
    {
        const double y = pageHeight - FootBand;
        // The legend (left-aligned) and the page number (right-aligned) share the same footer
        // band.
        text({0, y, m_width, FootBand}, MonthSheet::legendText(), m_small, Qt::AlignLeft | Qt::AlignVCenter);
        text({0, y, m_width, FootBand}, QStringLiteral("第 %1 页 共 %2 页").arg(page).arg(pages), m_data,
             Qt::AlignRight | Qt::AlignVCenter);
    }

private:
    // x and y are scaled separately because a device's horizontal and vertical DPI can differ.
    QRectF box(const QRectF& mm) const
    {
        return {mm.x() * m_xPerMm, mm.y() * m_yPerMm, mm.width() * m_xPerMm, mm.height() * m_yPerMm};
    }

    void text(const QRectF& mm, const QString& s, const QFont& font, Qt::Alignment a, const QColor& colour = Qt::black)
    {
        m_p.setFont(font);
        m_p.setPen(colour);
        m_p.drawText(box(mm), int(a), s);
    }

    // The fill goes first so the border and text land on top of it. The zero-width pen draws a
    // cosmetic one-pixel line. Empty text returns after the border without touching the font or
    // pen.
    void cell(const QRectF& mm, const QString& s, const QFont& font, const QColor& colour, bool shaded, bool wrap = false)
    {
        const QRectF r = box(mm);
        if (shaded) m_p.fillRect(r, QColor::fromRgb(MonthSheet::RestDayRgb));
        m_p.setPen(QPen(Qt::black, 0));
        m_p.drawRect(r);
        if (s.isEmpty()) return;
        m_p.setFont(font);
        m_p.setPen(colour);
        // The save/restore pair keeps the clip from carrying over to the next cell.
        m_p.save();
        m_p.setClipRect(r);
        m_p.drawText(r, int(Qt::AlignCenter) | (wrap ? int(Qt::TextWrapAnywhere) : 0), s);
        m_p.restore();
    }

    QPainter& m_p;
    const MonthSheet& m_sheet;
    double m_xPerMm, m_yPerMm, m_width = 0, m_dayWidth = 0;
    std::vector<int> m_totals; // the totals shown, by SheetTotal
    QFont m_data, m_small, m_title;
};

// Counts the rows that fit between the top bands and the footer, with a minimum of one. For
// example, a 180 mm paint height gives (180 - 9 - 5 - 9 - 8) / 5 = 29.8, so 29 rows.
int rowsPerPage(const QPagedPaintDevice& device)
{
    const double height = device.pageLayout().paintRect(QPageLayout::Millimeter).height();
    return std::max(1, int((height - TitleBand - DateBand - HeadBand - FootBand) / RowHeight));
}

} // namespace

namespace MonthSheetReport {

int pageCount(const QPagedPaintDevice& device, const MonthSheet& sheet)
{
    const int perPage = rowsPerPage(device);
    // This is a rounding-up division with a minimum of one page, so an empty sheet still prints
    // its headings. For example, 61 rows at 29 per page gives (61 + 28) / 29 = 3 pages.
    return std::max(1, int((sheet.rows().size() + size_t(perPage) - 1) / size_t(perPage)));
}

int paint(QPainter& painter, QPagedPaintDevice& device, const MonthSheet& sheet, const QDate& printDate,
          const WorkCheck& check)
{
    const int pages = pageCount(device, sheet);
    const int perPage = rowsPerPage(device);
    const double height = device.pageLayout().paintRect(QPageLayout::Millimeter).height();
    SheetPage page(painter, device, sheet);
    const auto& rows = sheet.rows();
    for (int n = 0; n < pages; ++n) {
        // The check runs before every page, including the first, with the page index and page
        // count.
        check.at(n, pages, QStringLiteral("已停止导出，未写入文件。"));
        // The device already has its current page, so a new page is started only between pages.
        if (n > 0) device.newPage();
        page.paintTop(printDate);
        double y = TitleBand + DateBand + HeadBand;
        // Page n holds rows n*perPage up to the next page's first row, capped at the row count on
        // the last page.
        const size_t end = std::min(rows.size(), size_t(n + 1) * size_t(perPage));
        for (size_t r = size_t(n) * size_t(perPage); r < end; ++r, y += RowHeight) page.paintRow(rows[r], y);
        page.paintFoot(height, n + 1, pages);
    }
    return pages;
}

int writePdf(const QString& path, const MonthSheet& sheet, const QDate& printDate, const WorkCheck& check)
{
    // The title also becomes the PDF's document title.
    return ::writePdf(path, sheet.title(), &ReportRenderer::setUpLandscapePage, [&](QPainter& painter, QPdfWriter& writer) {
        return paint(painter, writer, sheet, printDate, check);
    });
}

} // namespace MonthSheetReport
