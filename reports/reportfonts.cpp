/*
 * Chooses the font families reports print with: a Chinese sans face for titles and an Arial-like
 * face for everything else, each falling back to the generic sans-serif. firstInstalled tries the
 * candidates in order and compares every name fontconfig knows for each one with Qt's installed
 * families. It returns Qt's own spelling, so QFont finds the family. Function statics cache each
 * choice on its first call. font() lists the CJK face after the primary one so that Chinese text
 * has glyphs in every role.
 */
#include "reports/reportfonts.h"
#include <QFontDatabase>
#include <QStringList>
#include <fontconfig/fontconfig.h>

namespace {

// Every family name, in every language, of the installed fonts that answer
// to a name: "WenQuanYi Zen Hei" also as "文泉驿正黑". Qt lists a family under
// the name of the session's language, so comparing with that list alone
// would choose differently under a Chinese locale.
QStringList allNamesOf(const QString& family)
{
    QStringList names;
    FcPattern* pattern = FcPatternCreate();
    const QByteArray utf8 = family.toUtf8();
    // The pattern matches installed fonts by family name, and the object set keeps only family
    // names in each result.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (FcFontSet* fonts = FcFontList(nullptr, pattern, objects)) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* name = nullptr;
            // k steps through each font's family names, one per language, until fontconfig has no
            // more.
            for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k)
                if (!names.contains(QString::fromUtf8(reinterpret_cast<const char*>(name))))
                    names << QString::fromUtf8(reinterpret_cast<const char*>(name));
        }
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return names;
}

QString firstInstalled(const QStringList& wanted, const QString& otherwise)
{
    const QStringList installed = QFontDatabase::families();
    for (const QString& w : wanted) {
        const QStringList names = QStringList{w} + allNamesOf(w);
        for (const QString& f : installed)
            for (const QString& n : names)
                if (f.compare(n, Qt::CaseInsensitive) == 0) return f;
    }
    return otherwise;
}

// Simplified Chinese bold-looking sans faces, nearest to 黑体 first.
const QStringList& cjkSansFaces()
{
    static const QStringList faces{QStringLiteral("黑体"), QStringLiteral("SimHei"),
                                   QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                                   QStringLiteral("Source Han Sans CN"),
                                   QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Droid Sans Fallback"),
                                   QStringLiteral("Noto Sans CJK TC"), QStringLiteral("Noto Sans CJK JP")};
    return faces;
}

} // namespace

namespace ReportFonts {

QString titleFamily()
{
    static const QString family = firstInstalled(cjkSansFaces(), QStringLiteral("sans-serif"));
    return family;
}

QString arialFamily()
{
    static const QString family = firstInstalled(
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
         QStringLiteral("Nimbus Sans"), QStringLiteral("Nimbus Sans L"), QStringLiteral("Helvetica")},
        QStringLiteral("sans-serif"));
    return family;
}

QString cjkFamily() { return titleFamily(); }

double pointSize(ReportLayouts::FontRole role)
{
    switch (role) {
    case ReportLayouts::FontRole::Title: return 16;
    case ReportLayouts::FontRole::Heading: return 14;
    case ReportLayouts::FontRole::Data: break;
    }
    // Data, and any role not listed above, gets 10 pt.
    return 10;
}

QFont font(ReportLayouts::FontRole role)
{
    QFont f;
    const QString primary = role == ReportLayouts::FontRole::Title ? titleFamily() : arialFamily();
    // The CJK face comes second so it fills in glyphs the primary face lacks.
    f.setFamilies({primary, cjkFamily()});
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(pointSize(role));
    return f;
}

} // namespace ReportFonts
