/*
 * Puts the dialogs into scripted mode for window tests, and offers sample shift rows and a way to
 * save screenshots.
 */
#include "windowfixture.h"
#include "screenshots.h"
#include "widgets/dialogs.h"
#include <QWidget>

// m_dir is declared before m_path, so the folder exists by the time its file path is taken.
WindowFixture::WindowFixture() : m_path(m_dir.filePath(QStringLiteral("kq.mdb")))
{
    // Only recorded messages are cleared; answers already queued carry over.
    Dialogs::setScripted(true);
    Dialogs::clearRecorded();
}

void WindowFixture::insertSampleShifts(Database& db)
{
    db.exec(QStringLiteral(
        "insert into dksjszk (x,bcm,dkc,dksj) values ('','白班','1/4','8:00'),('','白班','2/4','12:00'),"
        "('','白班','3/4','13:30'),('','白班','4/4','17:30'),('','中班','1/2','9:00'),('','中班','2/2','18:00')"));
    db.exec(QStringLiteral("insert into bcmsz (k_g,bcm,kd,mrk_g,but_) values "
                           "(1,'白班','8:00-17:30',1,''),(1,'中班','9:00-18:00',1,'')"));
}

void WindowFixture::keepScreenshot(QWidget* window, const QString& name)
{
    window->grab().save(screenshotDir() + QStringLiteral("/%1.png").arg(name));
}
