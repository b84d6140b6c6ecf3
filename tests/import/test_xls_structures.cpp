// Excel 97-2003 and 95 workbooks as different programs write the same sheet:
// every one imports the same punches. Damage inside the records is refused by
// name with nothing written.
#include "session/session.h"
#include "bench/biff8writer.h"
#include "import/spreadsheetimport.h"
#include "importtestutil.h"
#include "store/datetexts.h"
#include "store/errors.h"
#include "testsupport.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using B = Biff8Writer;
// All three data rows derive from this moment: the second is one hour later and the third one day
// later.
const DateTime Punch = DateTime::fromParts(2010, 11, 1, 7, 52, 11);
// Long enough that small string records split them; the second goes on in
// characters one byte wide after its Chinese start.
const QString LongDept = QStringLiteral("研发部 Research and Development Group");
// Plain ASCII text. In the formula variant it is stored as a formula's text result instead of as a
// cell string.
const QString LatinName = QStringLiteral("Zhao Ceshi");

// Title row plus three punches. Only the first data row has the sixth, boolean, column, so rows of
// different widths are read. With formulas set, the second row's name and time and the third row's
// number become formula cells whose stored results equal the plain values, so Expected holds
// either way.
std::vector<B::Row> sheetRows(bool formulas = false)
{
    std::vector<B::Row> rows{{B::text("部门"), B::text("姓名"), B::text("登记号码"), B::text("卡号"), B::text("日期时间"), B::text("在职")}};
    rows.push_back({B::text("办公室"), B::text("测试甲"), B::number(213), B::number(9001), B::dateTime(Punch), B::boolean(true)});
    // The serial is passed with the 1904 flag set, matching the "1904 dates" writer option used
    // together with formulas in "all at once".
    rows.push_back({B::text(LongDept), formulas ? B::formulaText(LatinName) : B::text(LatinName), B::number(214),
                    B::number(9002), formulas ? B::formula(B::serialOf(Punch.addSeconds(3600)), true) : B::dateTime(Punch.addSeconds(3600))});
    rows.push_back({B::text("办公室"), B::text("测试丙"), formulas ? B::formula(215) : B::number(215), B::number(9003),
                    B::dateTime(Punch.addSeconds(86400))});
    return rows;
}

// The imported rows as punchRecords renders them. Every variant and the mended-sheet case must
// give exactly these three lines.
const QStringList Expected{
    "办公室|测试甲|213|2010-11-01 07:52:11|\\N|0|2010-11-01|\\N",
    LongDept + "|" + LatinName + "|214|2010-11-01 08:52:11|\\N|0|2010-11-01|\\N",
    "办公室|测试丙|215|2010-11-02 07:52:11|\\N|0|2010-11-02|\\N",
};

// One writer shape. options adjusts Biff8Writer's settings, formulas is passed to sheetRows, and
// hiddenSheetFirst puts a hidden one-row sheet ahead of the data sheet.
struct Variant {
    const char* what;
    std::function<void(B::Options&)> options;
    bool formulas = false;
    bool hiddenSheetFirst = false;
};

// With TV_FUZZ_SEEDS set (scripts/fuzz.sh sets it), each workbook built
// here seeds the fuzzers: the file for fuzz_xls, its stream for fuzz_biff.
void keepAsSeed(const QString& path, const QByteArray& stream)
{
    const QString dir = qEnvironmentVariable("TV_FUZZ_SEEDS");
    if (dir.isEmpty()) return;
    // The counter is shared by all calls in the process, so each workbook gets its own seed number
    // instead of replacing the last one.
    static int n = 0;
    ++n;
    QDir().mkpath(dir + QStringLiteral("/fuzz_xls"));
    QDir().mkpath(dir + QStringLiteral("/fuzz_biff"));
    // The whole file goes to one folder and the bare stream from B::stream to the other. A stream
    // file that cannot be opened is skipped without error.
    QFile::copy(path, dir + QStringLiteral("/fuzz_xls/structure-%1.xls").arg(n));
    QFile f(dir + QStringLiteral("/fuzz_biff/structure-%1.bin").arg(n));
    if (f.open(QIODevice::WriteOnly)) f.write(stream);
}

class XlsStructuresTest : public ::testing::Test {
protected:
    // The C locale keeps text parsing independent of the machine's locale. It is set in the
    // constructor and undone in TearDown, so it holds for the whole test body.
    XlsStructuresTest() { DateTexts::setLocale(QLocale(QLocale::C)); }
    void TearDown() override { DateTexts::setLocale(QLocale::system()); }
    QString file(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(XlsStructuresTest, EveryWriterShapeImportsTheSamePunches)
{
    // Each variant changes one way of storing the same sheet. The last one combines the most
    // difficult options and both flags.
    const Variant variants[] = {
        {"plain", [](B::Options&) {}},
        {"strings split across CONTINUE records, rich text and phonetic runs", [](B::Options& o) { o.stringRecordLimit = 23; }},
        {"a hidden sheet before the data", [](B::Options&) {}, false, true},
        {"formula cells with stored results", [](B::Options&) {}, true},
        {"1904 dates", [](B::Options& o) { o.date1904 = true; }},
        {"RK and MULRK numbers", [](B::Options& o) { o.rkNumbers = true; }},
        {"merged cells", [](B::Options& o) { o.merged = {{1, 1, 2, 3}, {0, 0, 3, 4}}; }},
        {"LABEL records", [](B::Options& o) { o.labels = true; }},
        {"LABEL records in the GBK code page", [](B::Options& o) { o.labels = true; o.codePage = 936; }},
        {"RSTRING records", [](B::Options& o) { o.richLabels = true; }},
        {"RSTRING records in Excel 95", [](B::Options& o) { o.richLabels = true; o.biff5 = true; o.codePage = 936; }},
        {"Excel 95 (BIFF5) in the GBK code page", [](B::Options& o) { o.biff5 = true; o.codePage = 936; }},
        {"cells written bottom row first", [](B::Options& o) { o.rowsReversed = true; }},
        {"a workbook in the mini stream", [](B::Options& o) { o.smallStream = true; }},
        {"all at once", [](B::Options& o) {
             o.stringRecordLimit = 31; o.rkNumbers = true; o.rowsReversed = true; o.smallStream = true; o.date1904 = true;
         }, true, true},
    };
    // Every variant writes to the same path. A fresh TempDb and Session per variant keep earlier
    // imports from adding to the rows checked.
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        B::Options o;
        v.options(o);
        const QString path = file(QStringLiteral("打卡记录.xls"));
        std::vector<B::Sheet> sheets;
        // The trailing true marks the sheet as hidden. Its single row has no punch title, so it
        // has to be skipped.
        if (v.hiddenSheetFirst) sheets.push_back({QStringLiteral("lists"), {{B::text("x"), B::number(1)}}, true});
        sheets.push_back({QStringLiteral("Sheet1"), sheetRows(v.formulas)});
        B::write(path, sheets, o);
        keepAsSeed(path, B::stream(sheets, o));
        TempDb t;
        Session s(t.path());
        const auto outcome = SpreadsheetImport::run(s, path);
        // Three punches are read. The title row is not counted.
        EXPECT_EQ(outcome.read, 3);
        EXPECT_EQ(punchRecords(s.db()), Expected);
    }
}

// A hidden sheet is read only when the user names it: the one visible sheet
// of punches is read without asking.
TEST_F(XlsStructuresTest, HiddenSheetsAreReadOnlyByName)
{
    const QString path = file(QStringLiteral("two.xls"));
    // "old" is hidden, "new" is visible, and "notes" has no punch columns. Without a name, "new"
    // is the only candidate, so it is chosen without asking.
    B::write(path, {{QStringLiteral("old"), sheetRows(), true}, {QStringLiteral("new"), sheetRows()}, {QStringLiteral("notes"), {{B::text("x")}}}});
    TempDb t;
    Session s(t.path());
    // When the reader picks the sheet itself, the layout text names the chosen sheet.
    EXPECT_EQ(SpreadsheetImport::run(s, path).layout, QStringLiteral("按打卡记录表格式读取工作表“new”，第 1 行为标题"));
    // When the sheet is given by name, the hidden "old" is read, and the layout text names no
    // sheet.
    EXPECT_EQ(SpreadsheetImport::run(s, path, QStringLiteral("old")).layout, QStringLiteral("按打卡记录表格式读取，第 1 行为标题"));
}

void patch(const QString& path, const std::function<void(QByteArray&)>& change)
{
    // Reads the whole file, lets the case change bytes in place, and writes it back over the same
    // path.
    QByteArray all = fileBytes(path);
    change(all);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(all);
}

// A record's place in the bytes: the stream lies contiguous in the files the writer makes.
qsizetype recordAt(const QByteArray& all, const QByteArray& header, int nth = 0)
{
    qsizetype at = -1;
    // Each search starts one byte past the previous hit, so nth = 0 gives the first match. It
    // returns −1 when the header is absent.
    for (int i = 0; i <= nth; ++i) at = all.indexOf(header, at + 1);
    return at;
}

TEST_F(XlsStructuresTest, DamageIsRefusedByNameAndAWrongSheetPositionIsMended)
{
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> change;
        const char* mention; // nullptr: imports
    };
    // Each case damages one record of a freshly written Sheet1 workbook. The offsets count from
    // the start of the record's header.
    const Case cases[] = {
        {"missing-string.xls", [](QByteArray& a) { // a LABELSST naming string 60,000
             const qsizetype at = recordAt(a, QByteArray("\xFD\x00\x0A\x00", 4));
             a[at + 10] = char(0x60); a[at + 11] = char(0xEA);
         }, "引用了不存在的共享字符串"},
        {"short-number.xls", [](QByteArray& a) { // a NUMBER record said to be 8 bytes long; its rest reads as records
             const qsizetype at = recordAt(a, QByteArray("\x03\x02\x0E\x00", 4));
             // The low byte of the length field, which follows the two type bytes, becomes 8. The
             // reader then treats the remaining bytes of the record as further records.
             a[at + 2] = char(8);
         }, "数据不完整"},
        {"cut-strings.xls", [](QByteArray& a) { // the string table said to hold more than its record does
             const qsizetype at = recordAt(a, QByteArray("\xFC\x00", 2));
             // Lowering the length byte by 6 makes the record shorter than the string count it
             // declares.
             a[at + 2] = char(quint8(a[at + 2]) - 6);
         }, "共享字符串表"},
        {"sheet-moved.xls", [](QByteArray& a) { // BOUNDSHEET pointing nowhere: the substream in its place is read
             const qsizetype at = recordAt(a, QByteArray("\x85\x00", 2));
             // The four bytes after the header are overwritten with the little-endian value 1. The
             // reader has to find the worksheet substream without this position.
             a[at + 4] = char(1); a[at + 5] = 0; a[at + 6] = 0; a[at + 7] = 0;
         }, nullptr},
        {"no-bof.xls", [](QByteArray& a) { // the stream does not start with a BOF
             const qsizetype at = recordAt(a, QByteArray("\x09\x08\x10\x00", 4));
             // Changing one byte of the header means the stream no longer begins with the expected
             // record.
             a[at] = char(0x77);
         }, "文件中没有工作簿数据"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QString::fromUtf8(c.name));
        B::write(path, QStringLiteral("Sheet1"), sheetRows());
        patch(path, c.change);
        TempDb t;
        Session s(t.path());
        try {
            SpreadsheetImport::run(s, path);
            // Reaching this line means no error was thrown, which is right only for cases with no
            // mention. Only those must then produce the normal three punches.
            EXPECT_EQ(c.mention, nullptr) << "imported";
            if (!c.mention) EXPECT_EQ(punchRecords(s.db()), Expected);
        } catch (const TvError& e) {
            ASSERT_NE(c.mention, nullptr) << e.what();
            // The message must name the file by its last path part only, not by the full temporary
            // path.
            EXPECT_TRUE(e.message().contains(path.section(u'/', -1))) << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.mention))) << e.what();
            // A refused import must leave the kqk table empty, so nothing is half written.
            EXPECT_EQ(s.db().scalar(QStringLiteral("SELECT count(*) FROM kqk")).toInt(), 0);
        }
    }
}

TEST_F(XlsStructuresTest, OlderFormatsThanExcel95AreRefusedByName)
{
    const QString path = file(QStringLiteral("old.xls"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only a ten-byte record is written, with no data after it. The refusal must come from
    // recognising the version, not from the missing cells.
    f.write(QByteArray("\x09\x04\x06\x00\x00\x00\x10\x00\x00\x00", 10)); // an Excel 4.0 BOF
    f.close();
    TempDb t;
    Session s(t.path());
    // refusalOf runs the call and returns the message of the refusal it throws.
    const QString m = refusalOf([&] { SpreadsheetImport::run(s, path); });
    EXPECT_TRUE(m.contains(QStringLiteral("Excel 4.0 或更早版本"))) << m.toStdString();
}

} // namespace
