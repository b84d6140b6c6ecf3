#pragma once
#include "import/sheetchoiceneeded.h"
#include "import/sheetdata.h"
#include <QByteArray>
#include <optional>

// The sheet as the reader process hands it over: the sheet, the message of
// its refusal, or the sheets the user has to choose from.
namespace SheetStream {

QByteArray encode(const SheetData& sheet);
QByteArray encodeRefusal(const QString& message);
QByteArray encodeChoice(const SheetChoiceNeeded& choice);

struct Decoded {
    std::optional<SheetData> sheet;
    QString refusal;
    std::optional<SheetChoiceNeeded> choiceNeeded;
};
// Nothing for a stream that is cut short or not one of ours.
std::optional<Decoded> decode(const QByteArray& bytes);

} // namespace SheetStream
