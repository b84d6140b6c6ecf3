#pragma once

class Database;

// The two thresholds an analysis run works with, read from qtszk when the
// run starts: "ys", the minutes after an on-duty slot within which a punch
// is still on time, and "zwdk", the minutes of lateness or early leave beyond
// which the slot counts as missed. The last row of a key wins.
struct RunSettings {
    int graceMinutes = 0;
    int missingMinutes = 0;

    // Throws DatabaseError when qtszk has no name or val column.
    static RunSettings read(Database& db);
};
