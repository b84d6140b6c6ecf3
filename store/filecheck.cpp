/*
 * Checks a path before it is opened and returns a sentence naming the path and what keeps it from
 * being read, or an empty string when nothing does.
 */
#include "store/filecheck.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace FileCheck {

QString problem(const QString& path)
{
    const QFileInfo file(path);
    const QString name = QDir::toNativeSeparators(path);
    // A dangling link is checked first, because exists() follows the link and would otherwise just
    // report the file as absent.
    if (file.isSymLink() && !file.exists())
        return QStringLiteral("“%1”是指向“%2”的链接，而那个文件不存在").arg(name, QDir::toNativeSeparators(file.symLinkTarget()));
    if (!file.exists()) return QString();
    if (file.isDir()) return QStringLiteral("“%1”是一个文件夹").arg(name);
    if (!file.isFile()) return QStringLiteral("“%1”不是普通文件").arg(name);
    // access() asks for read permission, and its errno supplies the reason quoted in the message.
    if (::access(QFile::encodeName(path).constData(), R_OK) != 0)
        return QStringLiteral("没有读取“%1”的权限（%2）").arg(name, QString::fromLocal8Bit(strerror(errno)));
    return QString();
}

} // namespace FileCheck
