/*
 * Gives the file dialogs icons and type descriptions found from the file name's extension alone,
 * and leaves folders and roots to the stock provider.
 */
#include "widgets/nameonlyiconprovider.h"
#include <QMimeDatabase>

namespace {

QMimeType byName(const QFileInfo& info)
{
    // MatchExtension looks only at the name and never opens the file to read its contents.
    return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
}

} // namespace

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const
{
    if (info.isDir() || info.isRoot()) return QFileIconProvider::icon(info);
    const QMimeType mime = byName(info);
    const QIcon fallback = QFileIconProvider::icon(File);
    // Tries the MIME type's own theme icon, then its generic icon, then the stock file icon.
    return QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), fallback));
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const
{
    if (info.isDir() || info.isRoot()) return QFileIconProvider::type(info);
    return byName(info).comment();
}
