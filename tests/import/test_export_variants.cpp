// Exports as time clocks of other makes write them: renamed workbooks, sheets
// to choose from, other title words, the date and the time in two columns.
// Every fixture is written here, in each of .xls, .xlsx and .csv.
#include "session/session.h"
#include "exportwriter.h"
#include "import/punchrows.h"
#include "import/sheetchoiceneeded.h"
#include "import/spreadsheetimport.h"
#include "importtestutil.h"
#include "store/datetexts.h"
#include "store/errors.h"
#include "testsupport.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using B = Biff8Writer;
// Each looping test writes the same rows once per suffix in this order, and the suffix is part of
// the file name handed to writeExport.
const char* const Formats[] = {".xls", ".xlsx", ".csv"};
const DateTime Day = DateTime::fromParts(2010, 11, 4);
// Punch is 08:01:00 on Day, so the fixtures below expect dksj "2010-11-04 08:01:00" and nyr
// "2010-11-04"; addDays(-31) gives 2010-10-04 and addHours(9) gives 17:01:00.
const DateTime Punch = DateTime::fromParts(2010, 11, 4, 8, 1, 0);

// Title rows are built from text cells so that every format sees the titles as texts.
B::Row textRow(const QStringList& texts)
{
    B::Row row;
    for (const QString& t : texts) row.push_back(B::text(t));
    return row;
}

// Builds cells for calling PunchColumns::read directly on a SheetData, with no file written or
// imported.
std::vector<SheetCell> sheetTexts(const QStringList& texts)
{
    std::vector<SheetCell> cells;
    for (const QString& t : texts) cells.push_back(SheetCell::ofText(t));
    return cells;
}

// titles() gives the four own titles in the column order that punch() fills: department, name,
// number, then a date-time cell.
B::Row titles() { return textRow({"部门", "姓名", "登记号码", "日期时间"}); }
B::Row punch(const QString& ygbh, DateTime at) { return {B::text("办公室"), B::text("张三"), B::text(ygbh), B::dateTime(at)}; }
// Expected punchRecords line in the order bm|xm|ygbh|dksj|bz|js|nyr|shi, with \N for the NULL bz
// and shi, js 0, and nyr as the first ten characters of dksj; record("7", "2010-11-04 17:01:00")
// gives "办公室|张三|7|2010-11-04 17:01:00|\N|0|2010-11-04|\N".
QString record(const QString& ygbh, const QString& dksj)
{
    return QStringLiteral("办公室|张三|%1|%2|\\N|0|%3|\\N").arg(ygbh, dksj, dksj.left(10));
}

class ExportVariantsTest : public ::testing::Test {
protected:
    void SetUp() override { DateTexts::setLocale(QLocale(QLocale::C)); } // nyr as yyyy-MM-dd
    // Restoring the system locale keeps the C locale from leaking into later tests in the same
    // process.
    void TearDown() override { DateTexts::setLocale(QLocale::system()); }

    QString file(const QString& name) const { return dir.filePath(name); }
    // Returns the bare name rather than the path, so the call can nest inside import(), which
    // resolves it through file() again.
    QString write(const QString& name, const std::vector<B::Sheet>& sheets)
    {
        writeExport(file(name), sheets);
        return name;
    }
    SpreadsheetImport::Outcome import(const QString& name, const QString& sheet = QString())
    {
        return SpreadsheetImport::run(s, file(name), sheet);
    }
    // The message of the refusal, kqk left as it was.
    QString refusal(const QString& name, const QString& sheet = QString())
    {
        // The snapshot is taken before the attempt so the check in the catch block proves a
        // refused import changed nothing in kqk.
        const QString before = dumpKqk(s.db());
        try {
            import(name, sheet);
        } catch (const TvError& e) {
            EXPECT_EQ(dumpKqk(s.db()), before);
            return e.message();
        }
        // Reached only when no TvError was thrown; the empty result also makes the caller's
        // contains() checks fail.
        ADD_FAILURE() << "imported " << name.toStdString();
        return QString();
    }
    QStringList records() { return punchRecords(s.db()); }

    // Members are built in declaration order, so t exists before s opens its path, and s is
    // destroyed before t.
    QTemporaryDir dir;
    TempDb t;
    Session s{t.path()};
};

TEST_F(ExportVariantsTest, ARenamedSingleSheetWorkbookImportsWhateverItsSheetIsCalled)
{
    // n gives each format its own number, 1 to 3; kqk is not cleared between formats, so all three
    // records remain at the end.
    int n = 0;
    for (const char* suffix : Formats) {
        SCOPED_TRACE(suffix);
        const QString ygbh = QString::number(++n);
        import(write(QStringLiteral("11月考勤") + suffix, {{"clock", {titles(), punch(ygbh, Punch)}}}));
        EXPECT_TRUE(records().contains(record(ygbh, "2010-11-04 08:01:00"))) << records().join(u'\n').toStdString();
    }
    EXPECT_EQ(records().size(), 3);
}

// Two sheets of punches: the one that reads as punches alone would be read
// without asking.
TEST_F(ExportVariantsTest, SeveralSheetsNoneNamedLikeTheFileLeaveTheChoiceToTheUser)
{
    // Counting the title row, 十月 has 2 rows and 打卡 has 3, which are the counts the choice must
    // report.
    const std::vector<B::Sheet> book = {
        {"十月", {titles(), punch("6", Punch.addDays(-31))}},
        {"打卡", {titles(), punch("7", Punch), punch("7", Punch.addHours(9))}},
    };
    // Only workbook formats are used, since a .csv holds a single sheet.
    for (const char* suffix : {".xls", ".xlsx"}) {
        SCOPED_TRACE(suffix);
        const QString name = write(QStringLiteral("2010年11月") + suffix, book);
        try {
            import(name);
            ADD_FAILURE() << "imported without a choice";
        } catch (const SheetChoiceNeeded& e) {
            ASSERT_EQ(e.sheets().size(), 2u);
            EXPECT_EQ(e.sheets()[0].name, "十月");
            EXPECT_EQ(e.sheets()[0].rows, 2);
            EXPECT_EQ(e.sheets()[1].name, "打卡");
            EXPECT_EQ(e.sheets()[1].rows, 3);
            EXPECT_EQ(e.wanted(), "2010年11月");
            EXPECT_TRUE(e.message().contains(name)) << e.what();
            EXPECT_TRUE(e.message().contains("没有名为“2010年11月”的工作表（工作簿中有：十月（2 行）、打卡（3 行））")) << e.what();
        }
        // Nothing is written while the choice is still pending.
        EXPECT_TRUE(records().isEmpty());
        // A named sheet that is not there is refused, and that message lists the sheet names
        // without row counts.
        EXPECT_TRUE(refusal(name, "考勤").contains("没有名为“考勤”的工作表（工作簿中有：十月、打卡）"));
        import(name, "打卡");
        // Only 打卡's two punches are taken, at 08:01 and 17:01 (Punch plus nine hours).
        EXPECT_EQ(records(), (QStringList{record("7", "2010-11-04 08:01:00"), record("7", "2010-11-04 17:01:00")}));
        // Emptying kqk lets the next suffix be compared exactly.
        s.db().exec("DELETE FROM kqk");
    }
    // A sheet the user names must be there, even in a workbook of one sheet.
    const QString single = write("single.xlsx", {{"clock", {titles(), punch("8", Punch)}}});
    // "CLOCK" matches the sheet "clock", so a sheet the user names is found without regard to
    // case.
    EXPECT_TRUE(refusal(single, "Sheet1").contains("没有名为“Sheet1”的工作表（工作簿中有：clock）"));
    import(single, "CLOCK");
    EXPECT_EQ(records(), QStringList{record("8", "2010-11-04 08:01:00")});
}

// Each word a column may be titled with, blanks around it, columns in another order.
TEST_F(ExportVariantsTest, EachTitleWordReadsItsColumn)
{
    const QStringList own = {"部门", "姓名", "登记号码", "日期时间"};
    const QStringList words[4] = {{"部门名称"}, {"名字", "员工姓名"}, {"工号", "考勤号码", "人员编号", "员工编号", "编号"},
                                  {"打卡时间", "签到时间", "刷卡时间"}};
    for (int k = 0; k < 4; ++k) {
        for (const QString& word : words[k]) {
            SCOPED_TRACE(word.toStdString());
            QStringList t = own;
            // Padding with an ASCII space before the word and an ideographic space (U+3000) after
            // it checks that titles are trimmed.
            t[k] = QStringLiteral(" %1\u3000").arg(word);
            SheetData sheet;
            sheet.sheetName = "s";
            // The columns are reversed and an unrelated 备注 sits among them, so columns must be
            // found by title, not by position.
            sheet.titles = sheetTexts({t[3], t[2], "备注", t[1], t[0]});
            // The row is given as sheet row 2; "0213" keeps its leading zero because it stays
            // text.
            sheet.rows.push_back({2, sheetTexts({"2010-11-04 08:01", "0213", "x", "张三", "办公室"})});
            const PunchRows rows = PunchColumns::read(sheet, "s.csv");
            ASSERT_EQ(rows.punches.size(), 1u);
            const ImportedPunch& p = rows.punches[0];
            // A time written without seconds, "2010-11-04 08:01", is read as 08:01:00.
            EXPECT_EQ(QStringList({p.bm, p.xm, p.ygbh, p.dksj.toIso()}).join(u'|'), "办公室|张三|0213|2010-11-04 08:01:00");
        }
    }
}

TEST_F(ExportVariantsTest, OtherTitleWordsInEveryFormat)
{
    int n = 0;
    for (const char* suffix : Formats) {
        SCOPED_TRACE(suffix);
        const QString ygbh = QString::number(++n);
        import(write(QStringLiteral("words") + suffix,
                     {{"words", {textRow({"员工编号", "员工姓名", "部门名称", "刷卡时间"}),
                                 {B::text(ygbh), B::text("张三"), B::text("办公室"), B::dateTime(Punch)}}}}));
        EXPECT_TRUE(records().contains(record(ygbh, "2010-11-04 08:01:00"))) << records().join(u'\n').toStdString();
    }
}

// Where a file has both, the column's own title is read, not the other word.
TEST_F(ExportVariantsTest, TheOwnTitleWinsOverAnotherWord)
{
    // Alternative words fill columns 0 to 3, the own titles fill 4 to 7, and 编号 sits last; only
    // the own columns carry 5, 张三, 办公室 and Punch.
    const B::Row both = textRow({"工号", "名字", "部门名称", "打卡时间", "登记号码", "姓名", "部门", "日期时间", "编号"});
    const B::Row values = {B::text("9999"), B::text("别名"), B::text("别部"), B::dateTime(Punch.addDays(1)), B::text("5"),
                           B::text("张三"), B::text("办公室"), B::dateTime(Punch), B::text("8888")};
    int n = 0;
    for (const char* suffix : Formats) {
        SCOPED_TRACE(suffix);
        import(write(QStringLiteral("both%1").arg(++n) + suffix, {{"both", {both, values}}}));
        // A single record after each format also shows that importing the same row again adds
        // nothing.
        EXPECT_EQ(records(), QStringList{record("5", "2010-11-04 08:01:00")});
    }
    // The first listed word wins among the others: 员工编号 before 编号.
    SheetData sheet;
    sheet.sheetName = "s";
    // 员工编号 stands to the right of 编号 yet wins with "2", and 签到时间 is taken over 刷卡时间, so the
    // 2010-11-04 time is read.
    sheet.titles = sheetTexts({"编号", "员工编号", "名字", "部门名称", "签到时间", "刷卡时间"});
    sheet.rows.push_back({2, sheetTexts({"1", "2", "张三", "办公室", "2010-11-04 08:01", "2010-11-05 08:01"})});
    const PunchRows rows = PunchColumns::read(sheet, "s.csv");
    ASSERT_EQ(rows.punches.size(), 1u);
    EXPECT_EQ(rows.punches[0].ygbh, "2");
    EXPECT_EQ(rows.punches[0].dksj.toIso(), "2010-11-04 08:01:00");
}

TEST_F(ExportVariantsTest, AMissingColumnSaysWhichWordsItAccepts)
{
    for (const char* suffix : Formats) {
        SCOPED_TRACE(suffix);
        // 姓 and 日期 are not accepted as whole titles, so the name and punch-time columns both count
        // as missing.
        const QString name = write(QStringLiteral("missing") + suffix,
                                   {{"missing", {textRow({"部门", "姓", "工号", "日期"}), {B::text("办公室"), B::text("张"), B::text("1"), B::date(Day)}}}});
        const QString m = refusal(name);
        EXPECT_TRUE(m.contains(name)) << m.toStdString();
        // 姓名 may be missing; a punch time may not.
        EXPECT_TRUE(m.contains("工作表“missing”的第一行缺少列 “日期时间”（或“实际打卡时间”、“打卡时间”、“签到时间”、"
                               "“刷卡时间”、“出勤时间”、“Date/Time”"))
            << m.toStdString();
        // The message also offers the date-and-time column pairs as an alternative to one
        // date-time column.
        EXPECT_TRUE(m.contains("或分成“打卡日期”和“打卡时间”、“刷卡日期”和“刷卡时间”、“日期”和“时间”")) << m.toStdString();
        EXPECT_FALSE(m.contains("姓名")) << m.toStdString();
    }
}

TEST_F(ExportVariantsTest, DateAndTimeInTwoColumnsAreJoined)
{
    // Date and time cells, texts, and each with the other; "打卡时间" beside
    // "打卡日期" is the time of day.
    const std::vector<B::Row> cells = {
        {B::text("1"), B::date(Day), B::time(8, 1, 0)},
        {B::text("1"), B::date(Day), B::text("17:31")},
        {B::text("1"), B::text("2010-11-05"), B::time(7, 59, 59)},
        {B::text("1"), B::text("2010/11/5"), B::text(" 18:02:30 ")},
        {B::text("1"), B::text("2010-11-06"), B::Cell()}, // no punch: skipped
    };
    // The fifth cell row has no time, so four records are expected from five rows.
    const QStringList expected = {record("1", "2010-11-04 08:01:00"), record("1", "2010-11-04 17:31:00"),
                                  record("1", "2010-11-05 07:59:59"), record("1", "2010-11-05 18:02:30")};
    // Both the plain pair and the clock pair must give the same records.
    const std::pair<const char*, const char*> titlePairs[] = {{"日期", "时间"}, {"打卡日期", "打卡时间"}};
    int n = 0;
    for (const char* suffix : Formats) {
        for (const auto& [dateTitle, timeTitle] : titlePairs) {
            SCOPED_TRACE(std::string(suffix) + " " + dateTitle);
            std::vector<B::Row> rows = {textRow({"部门", "姓名", "登记号码", dateTitle, timeTitle})};
            // Each cell row supplies number, date and time behind a fixed department and name.
            for (const B::Row& c : cells) rows.push_back({B::text("办公室"), B::text("张三"), c[0], c[1], c[2]});
            // n keeps the six files (three formats by two title pairs) apart by name.
            const auto outcome = import(write(QStringLiteral("two%1").arg(++n) + suffix, {{"two", rows}}));
            EXPECT_EQ(outcome.read, 4);
            EXPECT_EQ(outcome.skippedWithoutTime, 1);
            // Progress lines pile up over imports, so the last 已跳过 line belongs to this import; it
            // names the time column's own title.
            EXPECT_EQ(s.progress().lines().filter("已跳过").last(), QStringLiteral("已跳过 1 行：“%1”为空。").arg(timeTitle));
            EXPECT_EQ(records(), expected);
            s.db().exec("DELETE FROM kqk");
        }
    }
}

// A bad half is refused by row and column; so is a time of day standing alone
// in a date-time column, as it always was.
TEST_F(ExportVariantsTest, ABadDateOrTimeIsRefusedByRowAndColumn)
{
    import(write("before.csv", {{"before", {titles(), punch("1", Punch)}}}));
    // name serves both as the file base and as the sheet name, and mentions is the fragment the
    // refusal must contain.
    struct Case {
        const char* name;
        B::Row titles, cells;
        const char* mentions;
    } cases[] = {
        {"bad-time", textRow({"部门", "姓名", "登记号码", "日期", "时间"}),
         {B::text("d"), B::text("n"), B::text("2"), B::date(Day), B::text("25:10")}, "第 3 行的“时间”“25:10”不是有效的时间"},
        {"bad-clock-time", textRow({"部门", "姓名", "登记号码", "打卡日期", "打卡时间"}),
         {B::text("d"), B::text("n"), B::text("2"), B::date(Day), B::text("8点")}, "第 3 行的“打卡时间”“8点”不是有效的时间"},
        {"bad-date", textRow({"部门", "姓名", "登记号码", "日期", "时间"}),
         {B::text("d"), B::text("n"), B::text("2"), B::text("2010-13-01"), B::time(8, 0, 0)},
         "第 3 行的“日期”“2010-13-01”不是有效的日期"},
        {"no-date", textRow({"部门", "姓名", "登记号码", "日期", "时间"}),
         {B::text("d"), B::text("n"), B::text("2"), B::Cell(), B::time(8, 0, 0)}, "第 3 行有“时间”而“日期”为空"},
        {"time-alone", titles(), {B::text("d"), B::text("n"), B::text("2"), B::time(8, 1, 0)},
         "第 3 行的“日期时间”“08:01:00”不是有效的日期时间"},
    };
    for (const Case& c : cases) {
        for (const char* suffix : Formats) {
            const QString name = QString::fromUtf8(c.name) + suffix;
            SCOPED_TRACE(name.toStdString());
            // A valid copy goes before the bad row, so the bad row is sheet row 3 after the title
            // and this copy, matching "第 3 行"; its number 3 and valid values make only the later
            // row faulty.
            B::Row good = c.cells;
            good[2] = B::text("3");
            // The time-alone row has only four cells, so index 4 is set only in the two-column
            // cases.
            if (QString::fromUtf8(c.name) == "time-alone") good[3] = B::dateTime(Punch);
            else good[3] = B::date(Day), good[4] = B::time(9, 0, 0);
            write(name, {{c.name, {c.titles, good, c.cells}}});
            const QString m = refusal(name);
            EXPECT_TRUE(m.contains(name)) << m.toStdString();
            EXPECT_TRUE(m.contains(QStringLiteral("工作表“%1”").arg(QString::fromUtf8(c.name)))) << m.toStdString();
            EXPECT_TRUE(m.contains(QString::fromUtf8(c.mentions))) << m.toStdString();
        }
    }
    // After every refusal, only the punch from before.csv remains.
    EXPECT_EQ(records(), QStringList{record("1", "2010-11-04 08:01:00")});
}

// Time cells read as times only in a time column; elsewhere as the text they
// always gave.
TEST_F(ExportVariantsTest, ATimeCellOutsideATimeColumnReadsAsBefore)
{
    // The text expected from a time cell in a non-time column is indexed by i, in the same order
    // as the suffixes below.
    const QString asText[] = {"08:01:00", "0.33402777777777776"};
    int i = 0;
    for (const char* suffix : {".xls", ".xlsx"}) {
        SCOPED_TRACE(suffix);
        import(write(QStringLiteral("t") + suffix, {{"t", {titles(), {B::text("d"), B::time(8, 1, 0), B::text("1"), B::dateTime(Punch)}}}}));
        // The time cell is in the 姓名 column, so xm holds its text while dksj comes from the
        // date-time cell.
        EXPECT_EQ(records(), QStringList{QStringLiteral("d|%1|1|2010-11-04 08:01:00|\\N|0|2010-11-04|\\N").arg(asText[i++])});
        // Emptying kqk lets the next format's single record be compared exactly.
        s.db().exec("DELETE FROM kqk");
    }
}

} // namespace
