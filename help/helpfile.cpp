/*
 * Finds, reads and writes the help text, remembering how it was stored so that an edit goes back
 * in the same form. locate picks the path, and for an installed copy a separate save path. load
 * decodes the bytes and records their encoding and first line-break style in the object. save
 * re-encodes with those recorded values, using UTF-8 and CR LF when nothing was loaded, and
 * afterwards reads from the file it saved.
 */
#include "help/helpfile.h"
#include "store/errors.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// The UTF-8 byte-order mark: it is stripped before decoding and put back only for
// Encoding::Utf8WithBom.
const QByteArray Utf8Bom("\xEF\xBB\xBF");

QString fullPath(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

// CR LF is replaced before a lone CR, so "a\r\nb" gives one break; in the other order it would
// give "a\n\nb".
QString normaliseBreaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

HelpFile::HelpFile(QString path, QString savePath)
    : m_path(std::move(path)), m_savePath(savePath.isEmpty() ? m_path : std::move(savePath))
{
}

HelpFile::Places HelpFile::systemPlaces()
{
    Places p;
    p.appDir = QCoreApplication::applicationDirPath();
    p.userDataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // <prefix>/bin/tallyvane finds <prefix>/share first: a package unpacked
    // elsewhere than /usr still reads its own help, not another version's.
    p.dataDirs << QDir::cleanPath(p.appDir + QStringLiteral("/../share"));
    // The user's own data folder is left out: locate looks there on its own, and uses it as the
    // save target.
    for (const QString& d : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        if (d != p.userDataDir) p.dataDirs << d;
    return p;
}

HelpFile HelpFile::locate(const Places& places)
{
    const QString name = QStringLiteral("help.txt");
    const QString beside = QDir(places.appDir).filePath(name);
    // A file beside the executable wins, and it is saved in place.
    if (QFileInfo::exists(beside)) return HelpFile(beside);
    const QString own = QDir(places.userDataDir).filePath(QStringLiteral("tallyvane/") + name);
    // An empty userDataDir would make own a path relative to the current folder, so own is tried
    // only when that folder is known.
    if (!places.userDataDir.isEmpty() && QFileInfo::exists(own)) return HelpFile(own);
    for (const QString& dir : places.dataDirs) {
        const QString installed = QDir(dir).filePath(QStringLiteral("tallyvane/") + name);
        // An installed file is read where it is, but it is saved to the user's copy, or beside the
        // executable when there is no user folder.
        if (QFileInfo::exists(installed)) return HelpFile(installed, places.userDataDir.isEmpty() ? beside : own);
    }
    return HelpFile(beside);
}

QString HelpFile::decode(const QByteArray& bytes, Encoding& encoding)
{
    const bool bom = bytes.startsWith(Utf8Bom);
    // Stateless, so hasError also reports a sequence cut off at the end of the bytes.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bom ? bytes.mid(Utf8Bom.size()) : bytes);
    if (!utf8.hasError()) {
        encoding = bom ? Encoding::Utf8WithBom : Encoding::Utf8;
        return normaliseBreaks(text);
    }
    // A codec looked up by name can be invalid in a Qt build without it, so it is checked before
    // use.
    QStringDecoder gb("GB18030");
    if (!gb.isValid()) throw TvError(QStringLiteral("无法读取 GB18030 编码的文本。"));
    encoding = Encoding::Gb18030;
    return normaliseBreaks(gb.decode(bytes));
}

HelpFile::LineBreak HelpFile::lineBreakOf(const QByteArray& bytes)
{
    // CR and LF are single bytes in every encoding we read, GB18030 included.
    const qsizetype cr = bytes.indexOf('\r'), lf = bytes.indexOf('\n');
    // The first break decides. "a\nb\r\n" is Lf. "a\rb\n" has cr 1 and lf 3, so it falls to the
    // next test and is Cr. No break at all gives CrLf.
    if (lf >= 0 && (cr < 0 || lf < cr)) return LineBreak::Lf;
    if (cr >= 0 && cr + 1 != lf) return LineBreak::Cr;
    return LineBreak::CrLf;
}

QByteArray HelpFile::encode(const QString& text, Encoding encoding, LineBreak lineBreak)
{
    QString crlf = normaliseBreaks(text);
    // Breaks are first reduced to '\n', so text still holding '\r' cannot come out doubled.
    if (lineBreak == LineBreak::CrLf) crlf.replace(u'\n', QLatin1String("\r\n"));
    else if (lineBreak == LineBreak::Cr) crlf.replace(u'\n', u'\r');
    if (encoding == Encoding::Gb18030) {
        QStringEncoder gb("GB18030");
        if (!gb.isValid()) throw TvError(QStringLiteral("无法写出 GB18030 编码的文本。"));
        return gb.encode(crlf);
    }
    const QByteArray utf8 = crlf.toUtf8();
    return encoding == Encoding::Utf8WithBom ? Utf8Bom + utf8 : utf8;
}

QString HelpFile::load()
{
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        throw TvError(QStringLiteral("无法打开文件“%1”：%2").arg(fullPath(m_path), f.errorString()));
    // readAll can fail after a good open; the error is checked so that a failed read is reported
    // instead of being shown as empty help.
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw TvError(QStringLiteral("无法打开文件“%1”：%2").arg(fullPath(m_path), f.errorString()));
    Encoding enc = Encoding::Utf8;
    QString text = decode(bytes, enc);
    // The format is recorded only after decoding succeeds, so a throw keeps the encoding of the
    // last file loaded.
    m_encoding = enc;
    // The break style comes from the raw bytes, because the decoded text no longer has it.
    m_lineBreak = lineBreakOf(bytes);
    return text;
}

void HelpFile::save(const QString& text)
{
    // A missing file is created in UTF-8; an existing one keeps the encoding
    // it was read in, and so does the user's first copy of the installed one.
    if (m_savePath == m_path && !QFileInfo::exists(m_path)) {
        // This is checked at save time, so a file deleted after loading is recreated in UTF-8 with
        // CR LF rather than in its old form.
        m_encoding = Encoding::Utf8;
        m_lineBreak = LineBreak::CrLf;
    }
    const QByteArray bytes = encode(text, m_encoding, m_lineBreak);
    // This creates the user's data folder the first time an installed file's edit is saved; a
    // failure here shows up when the file is opened.
    QDir().mkpath(QFileInfo(m_savePath).absolutePath());
    QSaveFile f(m_savePath);
    // QSaveFile writes beside the target and replaces it only on commit, so a failed write leaves
    // the old file whole.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw TvError(QStringLiteral("无法创建文件“%1”：%2").arg(fullPath(m_savePath), f.errorString()));
    // The next load reads the copy just saved, so reading and saving now use the same file.
    m_path = m_savePath;
}
