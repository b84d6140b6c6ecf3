#pragma once
#include "store/database.h"
#include <QString>
#include <QTemporaryDir>
#include <memory>

class QWidget;

// What a window test starts from: the dialogs scripted with nothing recorded,
// and a scratch database kq.mdb in a folder of its own, made on first open.
class WindowFixture {
public:
    WindowFixture();

    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    std::unique_ptr<Database> open() const { return Database::open(m_path); }

    // The sample's two shifts, 白班 (four punches) and 中班 (two), both on.
    static void insertSampleShifts(Database& db);
    // The window as the test left it, for a person to look at, under the
    // build folder's screenshots/<locale>/NAME.png.
    static void keepScreenshot(QWidget* window, const QString& name);

private:
    QTemporaryDir m_dir;
    QString m_path;
};
