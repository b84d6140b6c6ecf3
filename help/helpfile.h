#pragma once
#include <QString>
#include <QStringList>

// The help text kept in help.txt: beside the executable when it is there (a
// build folder, a copy carried around), else the user's own copy under the
// XDG data folder, else the one installed with the program, whose edits are
// saved as the user's copy. Read as UTF-8, or as
// GB18030 when the bytes are not valid UTF-8 (files written by older
// systems); written back in the encoding it was read in, a new file in UTF-8.
// Line breaks: CR, LF and CR LF all read as '\n'; written back in the style
// the file was read with (its first break), a new or break-less file with
// CR LF; no break is added after the last line.
class HelpFile {
public:
    enum class Encoding { Utf8, Utf8WithBom, Gb18030 };
    enum class LineBreak { CrLf, Lf, Cr };

    // Read from and saved to path; or read from path and saved to savePath.
    explicit HelpFile(QString path, QString savePath = {});

    // Where help.txt may be: the executable's folder, the user's data folder
    // ($XDG_DATA_HOME) and the folders searched for installed data.
    struct Places {
        QString appDir;
        QString userDataDir;
        QStringList dataDirs;
    };
    // This process's places; the dataDirs begin with <prefix>/share of the
    // executable's own installation, then $XDG_DATA_DIRS.
    static Places systemPlaces();
    // The file as described above. Beside the executable when none exists,
    // so the message then names the place the help file is looked for first.
    static HelpFile locate(const Places& places = systemPlaces());

    QString path() const { return m_path; }
    QString savePath() const { return m_savePath; }
    Encoding encoding() const { return m_encoding; }
    LineBreak lineBreak() const { return m_lineBreak; }

    // Throws TvError naming the full path and the system's reason.
    QString load();
    // Replaces the save file whole (or creates it, and its folder), which is
    // read from then on; throws TvError likewise.
    void save(const QString& text);

    static QString decode(const QByteArray& bytes, Encoding& encoding);
    static QByteArray encode(const QString& text, Encoding encoding, LineBreak lineBreak = LineBreak::CrLf);
    static LineBreak lineBreakOf(const QByteArray& bytes);

private:
    QString m_path;
    QString m_savePath;
    Encoding m_encoding = Encoding::Utf8;
    LineBreak m_lineBreak = LineBreak::CrLf;
};
