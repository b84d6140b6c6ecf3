/*
 * Tests that every accepted sheet format turns the same export into the same punch rows, and that
 * CSV decoding, punch-time parsing and faulty files behave as the import expects. Each test reads
 * with SheetReader::read, which yields a SheetData of numbered rows of cells, and most then pass
 * that to PunchColumns::read, which finds the title row and collects PunchRows with counts of the
 * rows it left out. Results are flattened to pipe-joined text so whole lists compare at once.
 * Tests that change the DateTexts locale set it back to the system locale at their end.
 */
#include "import/punchrows.h"
#include "import/sheetreader.h"
#include "store/datetexts.h"
#include "store/errors.h"
#include "testsupport.h"
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Renders each punch as the fields bm, xm, ygbh and dksj (in ISO form) joined by '|'. This lets a
// whole import compare against one QStringList and shows a readable diff on failure.
QStringList punchLines(const PunchRows& rows)
{
    QStringList out;
    for (const ImportedPunch& p : rows.punches) out << QStringList{p.bm, p.xm, p.ygbh, p.dksj.toIso()}.join(u'|');
    return out;
}

// Passes the same path to both readers: SheetReader needs it to open the file, and PunchColumns
// takes it as a second argument.
PunchRows readFixture(const QString& name)
{
    const QString path = fixturePath(name);
    return PunchColumns::read(SheetReader::read(path), path);
}

// The rows of 2010-11.* in sheet order: the repeated row is still there (the
// import removes it); the row without a number, the row without a time and
// the empty row are not.
const QStringList MixedPunches = {
    "办公室|张三|213|2010-11-01 07:52:11", "办公室|张三|213|2010-11-01 17:31:05",
    "生产部|李四|0042|2010-11-01 08:03:00", "生产部|李四|0042|2010-11-01 17:45:00",
    "仓库|赵六|1007|2010-11-02 07:59:59",   "仓库|赵六|1007|2010-11-02 18:02:30",
    "办公室|张三|213|2010-11-01 07:52:11",
    "办公室|张三|213|2010-11-03 07:58:00", "财务部|张三|213|2010-11-03 12:00:00",
    "办公室|张三|213|2010-11-03 12:00:00",
};

TEST(SheetReaders, EveryFormatDeliversTheSamePunchesOfTheMixedExport)
{
    // The same workbook in four formats, including a GB18030-encoded CSV, so decoding differences
    // show up as a mismatch against MixedPunches.
    for (const char* name : {"2010-11.xls", "2010-11.xlsx", "2010-11.csv", "2010-11-gb18030.csv"}) {
        SCOPED_TRACE(name);
        const PunchRows rows = readFixture(QString::fromUtf8(name));
        EXPECT_EQ(punchLines(rows), MixedPunches);
        // One row per kind is left out. The time-less row counts in skippedWithoutTime and the
        // number-less row in withoutNumber, and neither appears in punches.
        EXPECT_EQ(rows.skippedWithoutTime, 1);
        EXPECT_EQ(rows.withoutNumber, 1);
        EXPECT_EQ(rows.layoutName, QStringLiteral("打卡记录表"));
        EXPECT_EQ(rows.titleRow, 1);
    }
}

TEST(SheetReaders, SheetIsNamedLikeTheFileWithoutItsLastExtension)
{
    // Only the last extension is stripped, so "a.b.xls" gives "a.b" and not "a".
    EXPECT_EQ(SheetReader::expectedSheetName("/x/y/a.b.xls"), "a.b");
    const SheetData sheet = SheetReader::read(fixturePath("a.b.xls"));
    EXPECT_EQ(sheet.sheetName, "a.b");
    EXPECT_EQ(punchLines(PunchColumns::read(sheet, "a.b.xls")), QStringList{"办公室|张三|213|2010-11-04 08:01:00"});
    // An .xlsx with one sheet is read whatever that sheet is called.
    const PunchRows single = readFixture("any-name.xlsx");
    EXPECT_EQ(punchLines(single), QStringList{"办公室|张三|213|2010-11-04 08:01:00"});
}

TEST(SheetReaders, SerialNumbersAreExactToTheSecond)
{
    // Every second of a day, as the double a spreadsheet stores for it.
    const qint64 day = 40483; // 2010-11-01
    // Every one of the 86400 seconds of one day is checked, because rounding a double fraction
    // like s/86400 can land a second early. ASSERT stops at the first wrong second and prints it.
    for (qint64 s = 0; s < DateTime::SecondsPerDay; ++s) {
        const double serial = double(day) + double(s) / 86400.0;
        ASSERT_EQ(serialToDateTime(serial, false).seconds(), day * DateTime::SecondsPerDay + s) << s;
    }
    // With the 1904 flag the same serial lands 1462 days later: 2010-11-01 plus 1462 days, plus
    // the .5 for noon, gives 2014-11-02 12:00:00.
    EXPECT_EQ(serialToDateTime(40483.5, true).toIso(), "2014-11-02 12:00:00");
}

TEST(SheetReaders, PunchTimeTexts)
{
    // Set to US English so the slash form is read month first, and "11/2/2010" becomes 2 November.
    DateTexts::setLocale(QLocale(QLocale::English, QLocale::UnitedStates)); // M/d/yyyy
    struct Case {
        const char* text;
        const char* iso; // nullptr: refused
    } cases[] = {
        {"2010-11-01 07:52:11", "2010-11-01 07:52:11"}, {"2010/11/1 7:52", "2010-11-01 07:52:00"},
        {"2010-11-01 7:05", "2010-11-01 07:05:00"},     {" 2010-11-01T07:52:11 ", "2010-11-01 07:52:11"},
        {"2010-11-01", "2010-11-01 00:00:00"},          {"11/2/2010 17:31", "2010-11-02 17:31:00"},
        {"11/2/2010 17:31:09", "2010-11-02 17:31:09"},  {"2010-13-01 07:00", nullptr},
        {"2010-02-30 07:00", nullptr},                  {"2010-11-01 24:00", nullptr},
        {"2010-11-01 07:60:00", nullptr},               {"07:52:11", nullptr},
        {"昨天", nullptr},                               {"40483.5", nullptr},
    };
    // Refused cases must return false. Accepted ones must also produce the exact ISO text, with
    // missing seconds or a missing time filled with zeros.
    for (const Case& c : cases) {
        DateTime dt;
        const bool ok = PunchColumns::parsePunchTime(QString::fromUtf8(c.text), dt);
        EXPECT_EQ(ok, c.iso != nullptr) << c.text;
        // The extra c.iso check keeps a wrongly accepted refused case from passing nullptr to the
        // comparison.
        if (ok && c.iso) {
            EXPECT_EQ(dt.toIso(), c.iso) << c.text;
        }
    }
    // Restored so later tests do not inherit the US month-first reading.
    DateTexts::setLocale(QLocale::system());
}

TEST(SheetReaders, CsvQuotingSeparatorsAndEmptyFields)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("q.csv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\"日期时间\",部门,姓名,登记号码,备注\n"
            "2010-11-01 08:00:00,\"生产部,一车间\",\"王\"\"五\",7,\"两行\n说明\"\n"
            ",,,,\n"
            "2010-11-01 17:00:00,生产部,王五,,\n"
            "2010-11-01 18:00:00,生产部,王五"); // no final line break, short row
    f.close();
    const SheetData sheet = SheetReader::read(path);
    const PunchRows rows = PunchColumns::read(sheet, path);
    EXPECT_EQ(punchLines(rows), QStringList{"生产部,一车间|王\"五|7|2010-11-01 08:00:00"});
    EXPECT_EQ(rows.withoutNumber, 2);
    ASSERT_EQ(sheet.rows.size(), 3u);
    EXPECT_EQ(sheet.rows[1].number, 5); // the quoted line break counts
}

// A CSV is read a megabyte at a time: characters, quoted line breaks and
// line numbers carry across the places it is cut, in both encodings, and a
// stray byte far into the file is named by its line and byte.
TEST(SheetReaders, CsvPiecesJoinWhereverTheFileIsCut)
{
    QTemporaryDir dir;
    const QByteArray head = "部门,姓名,登记号码,日期时间\n";
    // About 1.6 MB of rows; every row holds a quoted line break.
    QByteArray rows;
    int lines = 1;
    // Rows are added until more than 1.6 MB exist, so the megabyte pieces are cut at least once.
    // Each row carries 𠀀, which takes four bytes in both UTF-8 and GB18030, so a cut can fall
    // inside a character.
    for (int i = 0; rows.size() < 1600000; ++i) {
        rows += "\"生产部\n一车间\",测试𠀀" + QByteArray::number(i % 7) + "," + QByteArray::number(1000 + i)
                + ",2010-11-01 08:00:00\n";
        // Each row uses two file lines because of its quoted break. With N rows, lines ends as 1 +
        // 2N, counting the title line.
        lines += 2;
    }
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    QStringEncoder toGb("GB18030");
    // Decoded once so the GB18030 variant holds exactly the same characters as the UTF-8 bytes.
    const QString text = fromUtf8(head + rows);
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant ? "GB18030" : "UTF-8");
        const QString path = dir.filePath(variant ? "gb.csv" : "utf8.csv");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(variant ? QByteArray(toGb(text)) : head + rows);
        f.close();
        const SheetData sheet = SheetReader::read(path);
        // (lines − 1) / 2 recovers N, the number of rows written.
        ASSERT_EQ(sheet.rows.size(), size_t(lines - 1) / 2);
        for (const SheetRow& r : sheet.rows) {
            ASSERT_EQ(r.cells.at(0).text, QStringLiteral("生产部\n一车间")) << r.number;
            ASSERT_TRUE(r.cells.at(1).text.startsWith(QStringLiteral("测试𠀀"))) << r.number;
        }
        EXPECT_EQ(sheet.rows.back().number, lines - 1);
    }
    const QString bad = dir.filePath("bad.csv");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The appended row starts on line lines + 1. Its byte 0xE9 is followed by 'e', which is not a
    // valid UTF-8 sequence.
    f.write(head + rows + "生产部,Ren\xE9" "e,7,2010-11-01 08:00:00\n");
    f.close();
    try {
        SheetReader::read(bad);
        ADD_FAILURE() << "no error";
    } catch (const TvError& e) {
        // "生产部" (9 bytes), the comma and "Ren" make 13 bytes before 0xE9. Counting from 1 across
        // the whole file, it is byte head + rows + 14.
        const QString where = QStringLiteral("第 %1 行（文件的第 %2 个字节，0xe9）").arg(lines + 1).arg(head.size() + rows.size() + 14);
        EXPECT_TRUE(e.message().contains(where)) << e.what() << " " << where.toStdString();
    }
}

// Each fault is refused with a message that names the file and what is wrong.
TEST(SheetReaders, FaultsAreNamed)
{
    // mentions lists text that must appear in the error message: the file name, the quoted sheet
    // or column name, and the faulty value or row where one applies.
    struct Case {
        const char* fixture;
        QStringList mentions;
    } cases[] = {
        {"wrong-sheet.xls", {"wrong-sheet.xls", "“wrong-sheet”", "Sheet1"}},
        {"missing-column.xls", {"missing-column.xls", "“missing-column”", "“日期时间”"}},
        {"not-a-spreadsheet.xls", {"not-a-spreadsheet.xls", "不是电子表格"}},
        {"bad-date.xls", {"bad-date.xls", "“bad-date”", "第 3 行", "“日期时间”", "2010-13-45 25:00"}},
        {"no-such-file.xls", {"no-such-file.xls", "文件不存在"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        try {
            readFixture(QString::fromUtf8(c.fixture));
            ADD_FAILURE() << "no error";
        } catch (const TvError& e) {
            for (const QString& m : c.mentions) EXPECT_TRUE(e.message().contains(m)) << e.what();
        }
    }
}

TEST(SheetReaders, BrokenWorkbooksAreRefused)
{
    QTemporaryDir dir;
    QFile src(fixturePath("2010-11.xls"));
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    // The first 1500 bytes of a real workbook, so the file starts correctly but ends in the middle
    // of its structure.
    const QByteArray head = src.read(1500);
    for (const char* name : {"cut.xls", "cut.xlsx"}) {
        const QString path = dir.filePath(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The .xlsx gets only a ZIP local-header signature followed by junk, so it looks like an
        // archive but cannot be opened as one.
        f.write(QByteArray(name).endsWith("x") ? QByteArray("PK\x03\x04garbage") : head);
        f.close();
        // Both kinds of breakage must surface as CommandRefused, not as a crash or as empty data.
        EXPECT_THROW(SheetReader::read(path), CommandRefused) << name;
    }
}

} // namespace
