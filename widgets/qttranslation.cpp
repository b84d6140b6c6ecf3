/*
 * Loads Qt's Simplified Chinese translation once per application and supplies a Chinese locale for
 * widgets that name dates.
 */
#include "widgets/qttranslation.h"
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace QtTranslation {

bool installChinese()
{
    // The QPointer clears itself when the application deletes the translator, so a later
    // application would load it again.
    static QPointer<QTranslator> translator; // gone with its application
    if (translator) return true;
    auto* t = new QTranslator(QCoreApplication::instance());
    // A failed load deletes the translator and installs nothing, so a later call tries again.
    if (!t->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    translator = t;
    return true;
}

QLocale chineseLocale() { return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China); }

} // namespace QtTranslation
