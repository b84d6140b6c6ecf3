#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// Passwords of the files that have one of their own, as the user gave them
// to this process. Kept in memory only: never written anywhere. A file
// without one is keyed with the program's built-in key.
namespace Passwords {

constexpr int Attempts = 3;

// The password a file opened with, or empty for the built-in key.
QByteArray of(const QString& path);
// Empty forgets it.
void remember(const QString& path, const QByteArray& password);
// A copy read under another name (a backup being checked) is asked for by
// the name the user knows.
void showAs(const QString& path, const QString& shownPath);
QString shownPath(const QString& path);

// Where the passwords come from: asked, attempt from 1, for a file that
// opens neither with the built-in key nor with the password remembered for
// it. wrongBefore: a password was tried and refused. Returns nothing when
// none can be had (no terminal, or the user gave up).
using Source = std::function<std::optional<QByteArray>(const QString& shownPath, int attempt, bool wrongBefore)>;
void setSource(Source source);
std::optional<QByteArray> ask(const QString& path, int attempt, bool wrongBefore);

} // namespace Passwords
