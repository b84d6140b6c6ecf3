// The .xls reader's record walk fuzzed without the compound file around it:
// each input is taken as the Workbook stream itself.
#include "import/punchrows.h"
#include "import/sheetreader.h"
#include "store/errors.h"
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = QStringLiteral("2010-11.xls");
    try {
        PunchColumns::Collector collector(path);
        SheetReader::readBiffStream(path, bytes, SheetChoice::likeFile(path), collector);
        collector.finish();
    } catch (const TvError&) {
    }
    return 0;
}
