#pragma once
#include <QDir>
#include <QString>
#include <cstdlib>

// <build>/screenshots/<locale>/: the C.UTF-8 and zh_CN runs of one test binary
// run side by side under CTest and would otherwise overwrite, and read, each
// other's files.
inline QString screenshotDir()
{
    const char* lang = std::getenv("LC_ALL");
    if (!lang || !*lang) lang = std::getenv("LANG");
    QString tag = QString::fromLatin1(lang && *lang ? lang : "C");
    tag = tag.section(u'.', 0, 0);
    const QString dir = QStringLiteral(TV_BINARY_DIR "/screenshots/") + tag;
    QDir().mkpath(dir);
    return dir;
}
