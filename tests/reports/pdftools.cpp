/*
 * Runs the poppler-utils tools pdfinfo, pdftotext and pdftoppm as child processes and turns their
 * output into page counts, text, positioned words and PNG files. Each call goes through runTool,
 * which throws std::runtime_error with the tool's stderr on a timeout or a nonzero exit, so a test
 * stops rather than read partial output. ensureGuiApp sits beside them for tests that paint.
 */
#include "pdftools.h"
#include "screenshots.h"
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <stdexcept>

// The arguments are static because QGuiApplication keeps references to argc and argv for its whole
// life; the application is made once and never deleted.
void ensureGuiApp()
{
    static int argc = 1;
    static char name[] = "test_reports";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
}

namespace {

QByteArray runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // waitForFinished gives up after 60000 ms, one minute, and also returns false if the program
    // never started.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        throw std::runtime_error((program + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAllStandardError())).toStdString());
    return p.readAllStandardOutput();
}

} // namespace

int pdfPages(const QString& pdf)
{
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}));
    // MultilineOption lets ^ match at the start of every line of pdfinfo's report, not only the
    // first.
    const auto m = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption).match(info);
    // -1 when the report has no Pages line.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfText(const QString& pdf, int firstPage, int lastPage)
{
    QStringList args;
    // A page number of 0 or less leaves that end open, so the defaults extract the whole document;
    // "-" sends the text to stdout.
    if (firstPage > 0) args << QStringLiteral("-f") << QString::number(firstPage);
    if (lastPage > 0) args << QStringLiteral("-l") << QString::number(lastPage);
    args << QStringLiteral("-raw") << pdf << QStringLiteral("-");
    return QString::fromUtf8(runTool(QStringLiteral("pdftotext"), args));
}

std::vector<PdfWord> pdfWords(const QString& pdf)
{
    QXmlStreamReader xml(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    std::vector<PdfWord> words;
    // Counts page elements as they open, so words on the first page get 1.
    int page = 0;
    while (!xml.atEnd()) {
        // End elements and text are skipped; on a parse error atEnd turns true and the loop stops
        // with the words read so far.
        if (!xml.readNextStartElement()) continue;
        if (xml.name() == QLatin1String("page")) ++page;
        if (xml.name() != QLatin1String("word")) continue;
        const auto a = xml.attributes();
        PdfWord w{page, {}, a.value("xMin").toDouble(), a.value("yMin").toDouble(), a.value("xMax").toDouble(),
                  a.value("yMax").toDouble()};
        // Read after the attributes, because readElementText moves the reader past the word's end
        // element.
        w.text = xml.readElementText();
        words.push_back(w);
    }
    return words;
}

QStringList keepPagesAsPng(const QString& pdf, const QString& name, int dpi)
{
    QDir dir(screenshotDir());
    const QString prefix = dir.filePath(name);
    // Earlier renders under the same name are deleted first, so the list returned holds only this
    // call's pages.
    for (const QString& f : dir.entryList({name + QStringLiteral("-*.png")}, QDir::Files)) dir.remove(f);
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), pdf, prefix});
    QStringList files;
    for (const QString& f : dir.entryList({name + QStringLiteral("-*.png")}, QDir::Files, QDir::Name))
        files << dir.filePath(f);
    return files;
}
