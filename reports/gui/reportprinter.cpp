/*
 * Prints report forms straight to printers, one job per report, and turns each failure into a
 * CommandRefused that names the titles already sent and those not printed. printReports walks the
 * reports in order and takes a fresh printer from the source for each one. It hands printOne a
 * slice of the work check sized by record counts, and printOne sets up the job, paints it and
 * checks how the printer ended. A WorkStopped passes through unchanged.
 */
#include "reports/gui/reportprinter.h"
#include "reports/reportform.h"
#include "reports/reportrenderer.h"
#include "store/errors.h"
#include <QPainter>
#include <QPrinterInfo>
#include <QStringList>

namespace {

QString quoted(const QStringList& titles)
{
    QStringList q;
    for (const QString& t : titles) q << QStringLiteral("“%1”").arg(t);
    return q.join(QStringLiteral("、"));
}

[[noreturn]] void refuse(const std::vector<const ReportForm*>& reports, size_t failed, const QString& reason)
{
    QStringList done, notDone;
    // Reports before index failed were sent; the failed one and all after it were not. With three
    // reports and failed 1, the first is listed as sent and the other two as not printed.
    for (size_t i = 0; i < reports.size(); ++i) (i < failed ? done : notDone) << reports[i]->title();
    QString msg = QStringLiteral("%1，报表%2未打印。").arg(reason, quoted(notDone));
    if (!done.isEmpty()) msg += QStringLiteral("已送往打印机：%1。").arg(quoted(done));
    throw CommandRefused(msg);
}

void printOne(const ReportForm& report, QPrinter& printer, const WorkCheck& check)
{
    ReportRenderer::setUpPage(printer);
    printer.setDocName(report.title());
    // Fixed job settings, so copies, duplex or a page range left on the printer cannot change the
    // output.
    printer.setCopyCount(1);
    printer.setDuplex(QPrinter::DuplexNone);
    printer.setPrintRange(QPrinter::AllPages);
    QPainter painter;
    if (!painter.begin(&printer)) throw CommandRefused(QStringLiteral("打印机“%1”无法打印").arg(printer.printerName()));
    try {
        report.paint(painter, printer, check);
    } catch (...) {
        printer.abort(); // no half report on paper
        painter.end();
        throw;
    }
    // A painter that cannot end, or a printer left in Error or Aborted, counts as a failed job
    // even though painting returned.
    if (!painter.end() || printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        throw CommandRefused(QStringLiteral("打印机“%1”打印失败").arg(printer.printerName()));
}

} // namespace

std::unique_ptr<QPrinter> defaultPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

void printReports(const std::vector<const ReportForm*>& reports, const PrinterSource& source, const WorkCheck& check)
{
    // Only open reports add records, so each report's part of the check is proportional: 30 and 70
    // records give the second report the part from 30 of 100.
    qint64 rows = 0, before = 0;
    for (const ReportForm* r : reports) rows += r->data().isOpen() ? r->data().recordCount() : 0;
    for (size_t i = 0; i < reports.size(); ++i) {
        if (!reports[i]->data().isOpen()) refuse(reports, i, QStringLiteral("统计数据未打开"));
        // A new printer for every report, since each report is a job of its own.
        std::unique_ptr<QPrinter> printer = source();
        if (!printer) refuse(reports, i, QStringLiteral("没有默认打印机"));
        try {
            printOne(*reports[i], *printer, check.part(before, rows));
        } catch (const WorkStopped&) {
            throw;
        } catch (const TvError& e) {
            refuse(reports, i, e.message());
        }
        // Advanced only after a report printed, so the next report's part starts where this one
        // ended.
        before += reports[i]->data().recordCount();
    }
}
