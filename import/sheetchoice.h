#pragma once
#include <QString>

// Which sheet of a workbook an import reads: the one named like the file or,
// failing that, the only one; or the one the user named, and no other.
struct SheetChoice {
    QString name;
    bool namedByUser = false;

    static SheetChoice likeFile(const QString& path);
    static SheetChoice byUser(const QString& sheetName) { return {sheetName, true}; }
};
