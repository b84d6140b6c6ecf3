#pragma once

class Database;
class QString;

// How the monthly sheet counts overtime: a stint shorter than the threshold
// counts nothing; what counts is rounded down to the unit (1: exact minutes).
// Kept in qtszk ("jbqs", "jbdw"); read whenever a sheet is made, so a change
// needs no new analysis.
struct OvertimeSettings {
    static constexpr int MaxThreshold = 600, MaxUnit = 240;
    int thresholdMinutes = 30;
    int unitMinutes = 30;

    // A value missing or out of range reads as its default.
    static OvertimeSettings read(Database& db);
    // Refuses a value out of range (CommandRefused naming the range); writes
    // both in one transaction.
    static void store(Database& db, const OvertimeSettings& settings);
    // Whole minutes from text, or CommandRefused naming the range.
    static int parse(const QString& text, int min, int max, const char* what);

    // Minutes of one day as counted: 0 below the threshold, else rounded down.
    long long counted(long long minutes) const;
};
