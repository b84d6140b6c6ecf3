// password: the rekey writes the whole file under another name, checks it
// and renames it into place, so the file opens with the old password or
// with the new one, holding every record, wherever the kill falls.
#include "bench/punchgen.h"
#include "rowdigest.h"
#include "scenario.h"
#include "store/backup.h"
#include "store/database.h"
#include "store/passwords.h"
#include "store/rekey.h"
#include <QDir>
#include <set>

namespace {

// The pristine file is keyed with OldPassword; the command under test is to move it to
// NewPassword.
const QByteArray OldPassword = "old password 1", NewPassword = "new password 2";

class RekeyScenario : public Scenario {
public:
    explicit RekeyScenario(const Sizes& s) : m_sizes(s) {}
    QString name() const override { return QStringLiteral("password"); }

    void prepare(const QString& path, Checks& checks) override
    {
        // Cleared before anything is made, so checkNewBackups only ever meets backups made after
        // prepare.
        QDir(Backup::folderFor(path)).removeRecursively();
        // The files of this scenario open with either password; a file on
        // the built-in key never asks.
        Passwords::setSource([](const QString&, int attempt, bool) -> std::optional<QByteArray> {
            if (attempt == 1) return OldPassword;
            if (attempt == 2) return NewPassword;
            return std::nullopt;
        });
        {
            auto db = Database::open(path, Database::OpenMode::CreateNew);
            PunchGenOptions month;
            month.employees = m_sizes.rekeyEmployees;
            insertPunches(*db, month);
            // Taken before the rekey; every later check compares against it, since changing the
            // password must not change a record.
            m_before = fingerprint(*db);
            // The file is closed with its log folded in before the rekey, so the rekey sees every
            // generated row in the main file.
            closeCheckpointed(db);
        }
        Rekey::rekey(Rekey::hold(path), OldPassword);
        // Cleared again after the rekey, so any backup found later was written by a round of the
        // command.
        QDir(Backup::folderFor(path)).removeRecursively();
        auto db = Database::open(path, Database::OpenMode::OpenExisting);
        // The open succeeds on attempt 1, which proves the rekey took.
        checks.expect(db->password() == OldPassword, "the pristine file has the old password");
        // arguments() carries no password; both are set here in the environment.
        qputenv("TALLYVANE_PASSWORD", OldPassword);
        qputenv("TALLYVANE_NEW_PASSWORD", NewPassword);
    }

    QStringList arguments(const QString& db) const override
    {
        return {QStringLiteral("--db"), db, QStringLiteral("password"), QStringLiteral("change")};
    }

    void learnAfter(Database& db, Checks& checks) override
    {
        // An unkilled run must change the password and keep the fingerprint, the two halves of the
        // scenario's "after".
        checks.expect(db.password() == NewPassword, "the unkilled run leaves the new password");
        checks.expect(fingerprint(db) == m_before, "the unkilled run keeps every record");
    }

    QString check(Database& db, Checks& checks, bool finished) override
    {
        // A finished round must have the new password; a killed one may have either. A file with
        // neither still counts as old in the tally and return value.
        const bool after = db.password() == NewPassword, before = db.password() == OldPassword;
        checks.expect(finished ? after : before || after, "the file opens with the old password or the new one",
                      QString::fromUtf8(db.password()));
        checks.expect(fingerprint(db) == m_before, "every record is there, as it was",
                      differences(fingerprint(db), m_before));
        checkNewBackups(db.path(), checks);
        (after ? m_afterCount : m_beforeCount)++;
        return after ? QStringLiteral("new password") : QStringLiteral("old password");
    }

    QString summary() const override
    {
        // The punch count is the row count of kqk in the reference fingerprint.
        return QStringLiteral("%1 punches; found with the old password %2, the new %3")
            .arg(m_before.at(QStringLiteral("kqk")).rows).arg(m_beforeCount).arg(m_afterCount);
    }

private:
    // The backup written first is whole, keyed with the old password.
    void checkNewBackups(const QString& path, Checks& checks)
    {
        const QDir folder(Backup::folderFor(path));
        for (const QString& name : folder.entryList({QStringLiteral("kq-*.mdb")}, QDir::Files)) {
            // insert returns false for a name already checked in an earlier call, so each backup
            // is opened once.
            if (!m_checkedBackups.insert(name).second) continue;
            auto backup = Database::open(folder.filePath(name), Database::OpenMode::Inspect);
            checks.expect(backup->password() == OldPassword, "every backup is keyed as the file was", name);
            checks.expect(backup->scalar(QStringLiteral("PRAGMA integrity_check")).toText() == QLatin1String("ok"),
                          "every backup is whole", name);
            checks.expect(fingerprint(*backup) == m_before, "every backup holds every record",
                          differences(fingerprint(*backup), m_before));
        }
    }

    Sizes m_sizes;
    Fingerprint m_before;
    // Rounds found in each state, for summary().
    int m_beforeCount = 0, m_afterCount = 0;
    // Backup names already checked, kept across calls to check().
    std::set<QString> m_checkedBackups;
};

} // namespace

std::unique_ptr<Scenario> makeRekeyScenario(const Sizes& sizes) { return std::make_unique<RekeyScenario>(sizes); }
