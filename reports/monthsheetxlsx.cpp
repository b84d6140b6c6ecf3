/*
 * Writes a MonthSheet into one worksheet through libxlsxwriter: a bold title in row 0, column
 * titles in row 1, one row per employee from row 2, and the legend one blank row below the last
 * employee. The columns are bm, xm, ygbh, one per day, then every total in SheetTotal order;
 * unlike the paper sheet, leave types nobody took are kept. MarkFormats keeps one format per
 * colour and rest-day pair, so cells share formats. writeWorkbook handles the workbook and the
 * file.
 */
#include "reports/monthsheetxlsx.h"
#include "reports/monthsheet.h"
#include "reports/xlsxexport.h"
#include "store/errors.h"
#include <QHash>
#include <xlsxwriter.h>

namespace {

// One format per colour and shading, made on first use.
class MarkFormats {
public:
    explicit MarkFormats(lxw_workbook* wb) : m_wb(wb) {}
    lxw_format* get(unsigned rgb, bool rest)
    {
        // Packs the colour and the shading flag into one key: 0xFF0000 on a rest day gives
        // 0x1FE0001.
        const quint64 key = (quint64(rgb) << 1) | (rest ? 1 : 0);
        auto it = m_formats.find(key);
        if (it != m_formats.end()) return *it;
        lxw_format* f = workbook_add_format(m_wb);
        format_set_align(f, LXW_ALIGN_CENTER);
        format_set_font_color(f, rgb);
        if (rest) format_set_bg_color(f, MonthSheet::RestDayRgb);
        return *m_formats.insert(key, f);
    }

private:
    lxw_workbook* m_wb;
    QHash<quint64, lxw_format*> m_formats;
};

void writeSheet(lxw_workbook* wb, const MonthSheet& sheet, const WorkCheck& check)
{
    lxw_worksheet* ws = workbook_add_worksheet(wb, "考勤月报");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    // Hours stay numbers, shown with one decimal.
    lxw_format* hours = workbook_add_format(wb);
    format_set_num_format(hours, "0.0");
    MarkFormats marks(wb);
    writeXlsxString(ws, 0, 0, sheet.title(), bold);

    const int days = sheet.dayCount();
    const lxw_row_t head = 1;
    const char* names[] = {"部门", "姓名", "员工编号"};
    for (int c = 0; c < 3; ++c) writeXlsxString(ws, head, unsigned(c), QString::fromUtf8(names[c]), bold);
    worksheet_set_column(ws, 0, 2, 10, nullptr);
    for (int d = 0; d < days; ++d) {
        // Rest-day headers use the shaded black mark format in place of bold.
        lxw_format* f = sheet.isRestDay(d) ? marks.get(0x000000, true) : bold;
        writeXlsxNumber(ws, head, unsigned(3 + d), d + 1, f);
    }
    // Day columns run from 3 to 2 + days inclusive.
    worksheet_set_column(ws, 3, lxw_col_t(2 + days), 4.5, nullptr);
    const QStringList totals = MonthSheet::totalTitles();
    for (int t = 0; t < totals.size(); ++t)
        writeXlsxString(ws, head, unsigned(3 + days + t), totals[t], bold);
    worksheet_set_column(ws, lxw_col_t(3 + days), lxw_col_t(2 + days + totals.size()), 9, nullptr);

    lxw_row_t r = head + 1;
    for (const MonthSheetRow& row : sheet.rows()) {
        // The check runs on the first row and then every 256 rows, with the rows done and the
        // total.
        if ((r - head - 1) % 256 == 0)
            check.at(qint64(r - head - 1), qint64(sheet.rows().size()), QStringLiteral("已停止导出，未写入文件。"));
        writeXlsxString(ws, r, 0, row.bm);
        writeXlsxString(ws, r, 1, row.xm);
        writeXlsxString(ws, r, 2, row.ygbh);
        for (int d = 0; d < days; ++d) {
            const QString& mark = row.days[size_t(d)].mark;
            lxw_format* f = marks.get(MonthSheet::markRgb(mark), sheet.isRestDay(d));
            if (mark.isEmpty()) writeXlsxBlank(ws, r, unsigned(3 + d), f);
            else writeXlsxString(ws, r, unsigned(3 + d), mark, f);
        }
        for (int t = 0; t < TotalCount; ++t) {
            const double v = row.totals[size_t(t)];
            // Minutes become hours but stay numbers: 450 becomes 7.5.
            if (MonthSheet::inHours(t)) writeXlsxNumber(ws, r, unsigned(3 + days + t), v / 60, hours);
            else writeXlsxNumber(ws, r, unsigned(3 + days + t), v);
        }
        ++r;
    }
    writeXlsxString(ws, r + 1, 0, MonthSheet::legendText());
    // Freezes the title and header rows, plus the three employee columns.
    worksheet_freeze_panes(ws, head + 1, 3);
}

} // namespace

void exportMonthSheetXlsx(const QString& path, const MonthSheet& sheet, const WorkCheck& check)
{
    writeWorkbook(path, [&](lxw_workbook* wb) { writeSheet(wb, sheet, check); });
}
