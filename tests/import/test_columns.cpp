// Columns set by hand, kept for the next file with the same titles, and the
// preview that shows what an import would make of a file, on made-up exports
// whose titles no layout knows.
#include "bench/biff8writer.h"
#include "import/columnmapping.h"
#include "import/importpreview.h"
#include "import/rememberedcolumns.h"
#include "import/spreadsheetimport.h"
#include "importtestutil.h"
#include "session/progresspanel.h"
#include "store/datetexts.h"
#include "testsupport.h"
#include <QFile>
#include <QTemporaryDir>

namespace {

// A shop's till export: a report line, then titles no layout knows.
const char* const ShopCsv = "门店打卡导出\n"
                            "员工,卡号,刷卡,备注\n"
                            "甲一,8001,2026-11-02 08:01:00,\n"
                            "甲一,8001,2026-11-02 17:31:00,\n"
                            "乙二,8002,2026-11-02 08:20:00,迟\n"
                            "乙二,,2026-11-02 17:20:00,\n";

class ColumnsTest : public ::testing::Test {
protected:
    void SetUp() override { DateTexts::setLocale(QLocale::c()); }
    void TearDown() override { DateTexts::setLocale(QLocale::system()); }

    QString write(const char* name, const QByteArray& text)
    {
        const QString path = m_dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    }
    SpreadsheetImport::Outcome import(const QString& path, std::optional<ColumnMapping> mapping = {})
    {
        ProgressPanel panel;
        SpreadsheetImport::Options o;
        o.mapping = std::move(mapping);
        return SpreadsheetImport::run(t.db(), panel, path, o);
    }
    static QStringList roleCaptions(const std::vector<ColumnRole>& roles)
    {
        QStringList out;
        for (ColumnRole r : roles) out << ColumnRoles::caption(r);
        return out;
    }

    QTemporaryDir m_dir;
    TempDb t;
};

struct BadColumns {
    const char* columns;
    const char* says;
};

TEST_F(ColumnsTest, AMappingIsRefusedWithWhatItLacks)
{
    const BadColumns cases[] = {
        {"xm=1,dksj=3", "工号（ygbh）"},
        {"ygbh=2", "日期时间（dksj），或日期和时间（date 与 time）"},
        {"ygbh=2,date=3", "日期时间（dksj）"},
        {"ygbh=2,dksj=3,ygbh=4", "出现了两次"},
        {"ygbh=2,when=3", "bm、xm、ygbh、dksj、date、time"},
        {"ygbh=0,dksj=3", "1 到 16384"},
        {"ygbh,dksj=3", "角色=列"},
        {"ygbh=,dksj=3", "没有给出列"},
    };
    for (const BadColumns& c : cases) {
        SCOPED_TRACE(c.columns);
        const QString message = refusalOf([&] { ColumnMapping::parse(QString::fromUtf8(c.columns), std::nullopt); });
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << message.toStdString();
    }
    const ColumnMapping m = ColumnMapping::parse(QStringLiteral("xm=员工, ygbh=2 ,date=日期,time=4"), 3);
    ASSERT_EQ(m.columns.size(), 4u);
    EXPECT_EQ(m.columns[1].number, 2);
    EXPECT_EQ(m.columns[2].title, "日期");
    EXPECT_EQ(m.titleRow, 3);
}

TEST_F(ColumnsTest, PreviewShowsTheFileRefusalWithoutAMappingAndTheCountsWithOne)
{
    const QString shop = write("shop.csv", ShopCsv);
    const ImportPreview refused = ImportPreviews::make(&t.db(), shop, {});
    EXPECT_FALSE(refused.importable());
    EXPECT_TRUE(refused.refusal.contains("缺少列")) << refused.refusal.toStdString();
    ASSERT_EQ(refused.firstRows.size(), 6u); // what the file holds, for setting the columns
    EXPECT_EQ(refused.firstRows[1].cells[2].text, "刷卡");
    EXPECT_EQ(refused.columnCount, 4);

    SpreadsheetImport::Options o;
    o.mapping = ColumnMapping::parse(QStringLiteral("xm=员工,ygbh=卡号,dksj=刷卡"), std::nullopt);
    const ImportPreview p = ImportPreviews::make(&t.db(), shop, o);
    EXPECT_TRUE(p.importable()) << p.refusal.toStdString();
    EXPECT_EQ(p.columnsText, "按手工设置的列读取，第 2 行为标题");
    EXPECT_EQ(p.rows.titleRow, 2);
    EXPECT_EQ(roleCaptions(p.rows.roles), (QStringList{"姓名", "工号", "日期时间"}));
    EXPECT_EQ(p.rows.dataRows, 4);
    EXPECT_EQ(p.rows.handedOver, 3);
    EXPECT_EQ(p.rows.withoutNumber, 1);
    ASSERT_EQ(p.firstPunches.size(), 3u);
    EXPECT_EQ(p.firstPunches[2].xm, "乙二");
    EXPECT_FALSE(p.firstPunches[2].deptKnown);
    EXPECT_EQ(t.db().scalar("select count(*) from kqk").toInt(), 0); // a preview writes nothing
    EXPECT_FALSE(tableExists(t.db(), "tv_import_columns"));
}

// The preview goes on past a row it cannot read, counting and describing
// them; the import refuses the file at the first, as before.
TEST_F(ColumnsTest, PreviewListsTheFirstProblemsWhereTheImportRefuses)
{
    QByteArray text = "员工,卡号,刷卡\n";
    for (int i = 0; i < 14; ++i) text += "甲一,8001,坏" + QByteArray::number(i) + "\n";
    text += "甲一,8001,2026-11-02 08:01:00\n";
    const QString path = write("bad.csv", text);
    SpreadsheetImport::Options o;
    o.mapping = ColumnMapping::parse(QStringLiteral("ygbh=2,dksj=3"), 1);
    const ImportPreview p = ImportPreviews::make(&t.db(), path, o);
    EXPECT_EQ(p.rows.problemCount, 14);
    ASSERT_EQ(p.rows.problems.size(), ImportPreview::ShownProblems);
    EXPECT_TRUE(p.rows.problems[0].contains("第 2 行") && p.rows.problems[0].contains("“刷卡”") &&
                p.rows.problems[0].contains("“坏0”"))
        << p.rows.problems[0].toStdString();
    EXPECT_EQ(p.rows.handedOver, 1);
    EXPECT_FALSE(p.importable());
    EXPECT_TRUE(refusalOf([&] { import(path, o.mapping); }).contains("第 2 行"));
    EXPECT_EQ(t.db().scalar("select count(*) from kqk").toInt(), 0);
}

struct MappingCase {
    const char* name;
    const char* columns;
    std::optional<int> titleRow;
    const char* expected; // the first punch: xm|ygbh|dksj, or the refusal's words
};

class Mappings : public ColumnsTest, public ::testing::WithParamInterface<MappingCase> {};

// A date and a time in two columns, a sheet without titles, columns by
// number or by title, and a title row that is not what it is said to be.
TEST_P(Mappings, ReadTheColumnsAsSet)
{
    const MappingCase& c = GetParam();
    const QString path = write("two.csv",
                               "考勤\n姓名,编号x,日,时刻\n甲一,8001,2026-11-02,08:01\n甲一,8001,2026-11-02,17:31:05\n");
    SpreadsheetImport::Options o;
    try {
        o.mapping = ColumnMapping::parse(QString::fromUtf8(c.columns), c.titleRow);
    } catch (const TvError& e) {
        FAIL() << e.message().toStdString();
    }
    const ImportPreview p = ImportPreviews::make(nullptr, path, o);
    const QString expected = QString::fromUtf8(c.expected);
    if (!p.importable()) {
        const QString why = p.refusal.isEmpty() ? p.rows.problems.value(0) : p.refusal;
        EXPECT_TRUE(why.contains(expected)) << why.toStdString();
        return;
    }
    ASSERT_FALSE(p.firstPunches.empty());
    const ImportedPunch& first = p.firstPunches.front();
    EXPECT_EQ(first.xm + u'|' + first.ygbh + u'|' + first.dksj.toIso(), expected);
}

const MappingCase MappingCases[] = {
    {"byTitle", "xm=姓名,ygbh=编号x,date=日,time=时刻", std::nullopt, "甲一|8001|2026-11-02 08:01:00"},
    {"byNumber", "xm=1,ygbh=2,date=3,time=4", 2, "甲一|8001|2026-11-02 08:01:00"},
    {"byNumberNoTitleRowMeansRowOne", "ygbh=2,date=3,time=4", std::nullopt, "第 2 行的“第 3 列”“日”不是有效的日期"},
    {"titleRowGivenWrong", "xm=姓名,ygbh=编号x,date=日,time=时刻", 3, "第 3 行不是含有"},
    {"titleMissing", "ygbh=工号,dksj=日", std::nullopt, "没有含有“工号”、“日”的标题行"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Mappings, ::testing::ValuesIn(MappingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Columns set by hand are kept with the import, under the sheet's titles; the
// next file with those titles is read by them, in whatever row they stand.
TEST_F(ColumnsTest, AMappingSetByHandIsKeptForTheNextFileWithTheSameTitles)
{
    const QString shop = write("shop.csv", ShopCsv);
    const SpreadsheetImport::Outcome first =
        import(shop, ColumnMapping::parse(QStringLiteral("xm=员工,ygbh=卡号,dksj=刷卡"), std::nullopt));
    EXPECT_EQ(first.read, 3);
    const std::vector<RememberedColumns> kept = RememberedColumnsStore::load(t.db());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].titles, (QStringList{"员工", "卡号", "刷卡", "备注"}));

    const QString next = write("next.csv", "员工,卡号,刷卡,备注\n丁四,8004,2026-11-03 08:01:00,\n");
    const SpreadsheetImport::Outcome second = import(next);
    EXPECT_EQ(second.layout, "按上次为同样标题设置的列读取，第 1 行为标题");
    EXPECT_EQ(second.read, 1);
    EXPECT_EQ(t.db().scalar("select xm from kqk where ygbh='8004'").toText(), "丁四");
    // Other titles: the layouts as ever.
    const QString other = write("other.csv", "员工,卡号,刷卡\n丁四,8004,2026-11-03 09:01:00\n");
    EXPECT_TRUE(refusalOf([&] { import(other); }).contains("缺少列"));
    // A refused import keeps no mapping.
    EXPECT_TRUE(refusalOf([&] { import(other, ColumnMapping::parse(QStringLiteral("ygbh=卡号,dksj=员工"), 1)); })
                    .contains("不是有效的日期时间"));
    EXPECT_EQ(RememberedColumnsStore::load(t.db()).size(), 1u);
}

// A known export is read by its layout; the preview gives the same numbers
// as the import and marks each column's role.
TEST_F(ColumnsTest, PreviewOfAKnownExportAgreesWithTheImport)
{
    using B = Biff8Writer;
    const QString path = m_dir.filePath("打卡.xls");
    std::vector<B::Row> rows{{B::text("部门"), B::text("姓名"), B::text("登记号码"), B::text("日期时间"), B::text("备注")}};
    for (int i = 0; i < 30; ++i)
        rows.push_back({B::text("办公室"), B::text("张三"), B::text("213"), B::dateTime(DateTime::fromParts(2010, 11, 1 + i % 28, 8, i))});
    rows.push_back({B::text("办公室"), B::text("张三"), B::text("213"), B::text("")});
    B::write(path, "打卡", rows);
    int progressCalls = 0;
    const ImportPreview p = ImportPreviews::make(&t.db(), path, {}, [&](qint64) { return ++progressCalls > 0; });
    EXPECT_EQ(p.columnsText, "按打卡记录表格式读取，第 1 行为标题");
    EXPECT_EQ(roleCaptions(p.rows.roles), (QStringList{"部门", "姓名", "工号", "日期时间"}));
    EXPECT_EQ(p.firstRows.size(), 32u);
    EXPECT_EQ(p.rows.handedOver, 30);
    EXPECT_EQ(p.rows.skippedWithoutTime, 1);
    const SpreadsheetImport::Outcome o = import(path);
    EXPECT_EQ(o.read, p.rows.handedOver);
    EXPECT_EQ(o.skippedWithoutTime, p.rows.skippedWithoutTime);
}

// A workbook whose sheet is named like the file: the preview reads that
// sheet and still offers the others.
TEST_F(ColumnsTest, PreviewOffersEverySheetOfAWorkbook)
{
    using B = Biff8Writer;
    const QString path = m_dir.filePath("打卡.xls");
    const std::vector<B::Row> punches{{B::text("部门"), B::text("姓名"), B::text("登记号码"), B::text("日期时间")},
                                      {B::text("办公室"), B::text("张三"), B::text("213"), B::dateTime(DateTime::fromParts(2010, 11, 4, 8, 1))}};
    B::write(path, {{"说明", {{B::text("本表由考勤机导出")}}}, {"打卡", punches}});
    const ImportPreview p = ImportPreviews::make(&t.db(), path, {});
    EXPECT_EQ(p.sheetName, "打卡");
    ASSERT_EQ(p.sheets.size(), 2u);
    EXPECT_EQ(p.sheets[0].name, "说明");
    EXPECT_EQ(p.sheets[1].name, "打卡");
    EXPECT_EQ(p.rows.handedOver, 1);
    const ImportPreview one = ImportPreviews::make(&t.db(), write("one.csv", "工号,日期时间\n1,2010-11-04 08:01:00\n"), {});
    EXPECT_TRUE(one.sheets.empty());
}

} // namespace
