/*
 * Writes PDFs through a QSaveFile, so the target is replaced only when commit succeeds, and any
 * thrown failure leaves it as it was. writePdf opens the file, restricts its permissions, lets the
 * caller set up the page and paint, then commits. writeReportsPdf puts several forms into one PDF,
 * one after another.
 */
#include "reports/reportpdf.h"
#include "reports/reportform.h"
#include "reports/reportrenderer.h"
#include "store/errors.h"
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

int writePdf(const QString& path, const QString& title, const std::function<void(QPdfWriter&)>& setUpPage,
             const std::function<int(QPainter&, QPdfWriter&)>& paint)
{
    // Builds the exception rather than throwing it, so each failure point throws it with its own
    // reason.
    const auto failure = [&](const QString& reason) {
        return CommandRefused(QStringLiteral("无法导出PDF文件 %1：%2").arg(QDir::toNativeSeparators(path), reason));
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw failure(file.errorString());
    // It holds punch records: private to its owner whatever the umask, from
    // before the first byte.
    if (::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) throw failure(QString::fromLocal8Bit(strerror(errno)));
    int pages = 0;
    {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Tallyvane"));
        writer.setTitle(title);
        setUpPage(writer);
        QPainter painter;
        if (!painter.begin(&writer)) throw failure(QStringLiteral("无法开始写入"));
        pages = paint(painter, writer);
        if (!painter.end()) throw failure(QStringLiteral("写入未完成"));
    }
    if (!file.commit()) throw failure(file.errorString());
    return pages;
}

int writeReportsPdf(const QString& path, const std::vector<const ReportForm*>& reports, const WorkCheck& check)
{
    QStringList titles;
    for (const ReportForm* r : reports) titles << r->title();
    return writePdf(path, titles.join(QStringLiteral("、")), &ReportRenderer::setUpPage,
                    [&](QPainter& painter, QPdfWriter& writer) {
                        int pages = 0;
                        qint64 rows = 0, before = 0;
                        // Sums the records of the open data sets as the progress total.
                        for (const ReportForm* r : reports) rows += r->data().isOpen() ? r->data().recordCount() : 0;
                        for (size_t i = 0; i < reports.size(); ++i) {
                            // Every report after the first starts on a fresh page.
                            if (i > 0) writer.newPage();
                            // Each form's check is scoped by check.part to the records before it
                            // and the overall total.
                            pages += reports[i]->paint(painter, writer, check.part(before, rows));
                            before += reports[i]->data().recordCount();
                        }
                        return pages;
                    });
}
