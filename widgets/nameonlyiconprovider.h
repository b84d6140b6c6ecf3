#pragma once
#include <QFileIconProvider>

// Icons and type names for the file dialogs, told from the file name alone.
// The stock provider reads a file's first bytes when its name says nothing
// (kq.mdb-shm, kq.mdb-wal): opening and closing the database's own files
// from this process is exactly what must never happen while it holds them.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};
