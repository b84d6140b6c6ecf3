#pragma once
#include <QString>

// The help text kept in help.txt beside the executable. Read as UTF-8, or as
// GB18030 when the bytes are not valid UTF-8 (files written by older
// systems); written back in the encoding it was read in, a new file in UTF-8.
// Line breaks: CR, LF and CR LF all read as '\n'; written back in the style
// the file was read with (its first break), a new or break-less file with
// CR LF; no break is added after the last line.
class HelpFile {
public:
    enum class Encoding { Utf8, Utf8WithBom, Gb18030 };
    enum class LineBreak { CrLf, Lf, Cr };

    explicit HelpFile(QString path = defaultPath());

    // The directory of the running executable followed by "help.txt".
    static QString defaultPath();

    QString path() const { return m_path; }
    Encoding encoding() const { return m_encoding; }
    LineBreak lineBreak() const { return m_lineBreak; }

    // Throws TvError naming the full path and the system's reason.
    QString load();
    // Replaces the file whole (or creates it); throws TvError likewise.
    void save(const QString& text);

    static QString decode(const QByteArray& bytes, Encoding& encoding);
    static QByteArray encode(const QString& text, Encoding encoding, LineBreak lineBreak = LineBreak::CrLf);
    static LineBreak lineBreakOf(const QByteArray& bytes);

private:
    QString m_path;
    Encoding m_encoding = Encoding::Utf8;
    LineBreak m_lineBreak = LineBreak::CrLf;
};
