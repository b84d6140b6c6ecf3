/*
 * Keeps passwords and display names in memory, in two mutex-guarded tables keyed by absolute path,
 * along with the one callback that asks the user. remember and showAs fill the tables, while of
 * and shownPath read them. ask copies the callback under the lock, then calls it with the shown
 * name.
 */
#include "store/passwords.h"
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace {

QMutex guard;
QHash<QString, QByteArray> known;
QHash<QString, QString> names;
Passwords::Source source;

// One file under the names it is opened by.
QString keyOf(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

} // namespace

namespace Passwords {

QByteArray of(const QString& path)
{
    QMutexLocker lock(&guard);
    return known.value(keyOf(path));
}

void remember(const QString& path, const QByteArray& password)
{
    QMutexLocker lock(&guard);
    if (password.isEmpty()) known.remove(keyOf(path));
    else known.insert(keyOf(path), password);
}

void showAs(const QString& path, const QString& shown)
{
    QMutexLocker lock(&guard);
    names.insert(keyOf(path), shown);
}

QString shownPath(const QString& path)
{
    QMutexLocker lock(&guard);
    // A path never given to showAs is shown as it was passed, not in its absolute form.
    return names.value(keyOf(path), path);
}

void setSource(Source s)
{
    QMutexLocker lock(&guard);
    source = std::move(s);
}

std::optional<QByteArray> ask(const QString& path, int attempt, bool wrongBefore)
{
    Source s;
    {
        QMutexLocker lock(&guard);
        // The callback is copied under the lock and run after the lock is released, so a slow
        // prompt blocks no other thread, and setSource may replace it meanwhile.
        s = source;
    }
    if (!s) return std::nullopt;
    // shownPath takes the same non-recursive mutex, so it must be called after the scope above has
    // closed.
    return s(shownPath(path), attempt, wrongBefore);
}

} // namespace Passwords
