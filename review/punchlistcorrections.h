#pragma once
#include "review/correctionmenu.h"
#include <optional>

class Session;

// A correction chosen in the punch grid: the punch list's current row and the
// session's selection (the last click) made into the command's target, the
// command run on the session's database, and its result shown in the list
// as the item says. Refused while an analysis runs.
class PunchListCorrections {
public:
    explicit PunchListCorrections(Session& session) : m_session(session) {}

    void run(const CorrectionItem& item);
    // Menu item KEY (0-9); for 6 the calendar's new date, otherwise nothing.
    std::optional<DateTime> run(int key);

    void cancelRow() { run(0); }
    void markNormal() { run(1); }
    void markLate() { run(2); }
    void markEarly() { run(3); }
    void deleteRow() { run(4); }
    void insertMissing() { run(5); }
    DateTime makeupDate(); // "&6": the current row's day
    void cancelDay() { run(7); }
    void dayNormal() { run(8); }
    void cancelPerson() { run(9); }

private:
    CorrectionTarget currentRow() const;
    CorrectionTarget clickedDay() const;
    void changeRow(const CorrectionItem& item);
    void changeAndReload(const CorrectionItem& item);
    void insertAndAppend(const CorrectionItem& item);

    Session& m_session;
};
