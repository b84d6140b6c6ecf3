// A scenario run again with neighbours: inside the killed process a thread
// keeps opening and closing the database's files (as a file dialog does),
// and another process keeps reading the file. Neither may change what a
// killed run can leave.
#include "scenario.h"

namespace {

class SharedFileScenario : public Scenario {
public:
    explicit SharedFileScenario(std::unique_ptr<Scenario> inner) : m_inner(std::move(inner)) {}
    QString name() const override { return m_inner->name() + QStringLiteral("-shared"); }
    bool startsWithoutFile() const override { return m_inner->startsWithoutFile(); }
    void noFile() override { m_inner->noFile(); }
    void prepare(const QString& path, Checks& checks) override { m_inner->prepare(path, checks); }
    QStringList arguments(const QString& db) const override { return m_inner->arguments(db); }
    void learnAfter(Database& db, Checks& checks) override { m_inner->learnAfter(db, checks); }
    QString check(Database& db, Checks& checks, bool finished) override { return m_inner->check(db, checks, finished); }
    QString summary() const override { return m_inner->summary(); }
    bool sharesTheFile() const override { return true; }

private:
    std::unique_ptr<Scenario> m_inner;
};

} // namespace

std::unique_ptr<Scenario> withNeighbours(std::unique_ptr<Scenario> scenario)
{
    return std::make_unique<SharedFileScenario>(std::move(scenario));
}
