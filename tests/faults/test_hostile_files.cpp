// Crafted and unlucky files given to `tallyvane-cli import`: each is refused
// with a message (exit 1, no signal), kq.mdb stays byte for byte as it was,
// and the process's peak memory stays bounded whatever the file claims.
#include "testsupport.h"
#include "bench/biff8writer.h"
#include "store/database.h"
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <cstdio>
#include <functional>
#include <set>
#include <utility>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

// Gives crafted and damaged files to the command-line import and checks that each is refused with
// exit status 1 and no signal, that the message names the file and its reason, that the child's
// peak resident size stays under PeakLimitKb, and that kq.mdb stays byte for byte as it was.
// runMeasured spawns the program through the peakrss helper so the peak is the child's own, and
// writeWorkbook and writeBomb build xlsx packages with minizip around sheetXml text. Further tests
// cover a good file, folders and dangling links where files should be, an export cell too long,
// and a long read that holds no write lock.
extern char** environ;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC marks AddressSanitizer builds with __SANITIZE_ADDRESS__ and Clang through __has_feature; any
// other build counts as unsanitized.
constexpr bool UnderSanitizers = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool UnderSanitizers = true;
#else
constexpr bool UnderSanitizers = false;
#endif
#else
constexpr bool UnderSanitizers = false;
#endif

// 400 MiB expressed in KB, the unit ru_maxrss reports on Linux.
constexpr long PeakLimitKb = 400 * 1024;

struct ChildRun {
    bool exited = false;
    int status = -1;
    int signal = 0;
    long peakKb = 0;
    QString err;
};

// tallyvane-cli started by the small peakrss, which reads its peak resident
// size: started from the test, it would inherit the test's.
ChildRun runMeasured(const QString& dir, const QStringList& args)
{
    const QString errFile = dir + QStringLiteral("/stderr.txt");
    const QString peakFile = dir + QStringLiteral("/peak.txt");
    // The argument vector is peakrss, its output file, the program, then the command's own
    // arguments as UTF-8; the char pointers below point into argBytes, which must outlive
    // posix_spawn.
    QList<QByteArray> argBytes{QByteArrayLiteral(TV_PEAKRSS), QFile::encodeName(peakFile), QByteArrayLiteral(TV_CLI)};
    for (const QString& a : args) argBytes << a.toUtf8();
    std::vector<char*> argv;
    for (QByteArray& a : argBytes) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output goes to /dev/null and standard error to a fresh file, so only the error text
    // is kept.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const QByteArray errPath = QFile::encodeName(errFile);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const QByteArray cwd = QFile::encodeName(QDir::currentPath());
    const QByteArray target = QFile::encodeName(dir);
    // The child takes the spawner's working folder, so the test process changes into dir for the
    // spawn and back straight after; a failure at either chdir returns a default ChildRun, with
    // exited false and status -1.
    if (chdir(target.constData()) != 0) return {};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (chdir(cwd.constData()) != 0 || rc != 0) return {};
    ChildRun run;
    int status = 0;
    // waitpid is retried only when a signal interrupted it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // peakrss exits with 128 plus the signal that ended the program, so codes from 128 up are read
    // as that signal: 137 gives signal 9. If peakrss itself was killed, code is -1 and the run
    // counts as neither exited nor signalled.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.exited = code >= 0 && code < 128;
    run.status = run.exited ? code : -1;
    run.signal = code >= 128 ? code - 128 : 0;
    // The peak file holds one number and a newline; if it reads empty, toLong gives 0.
    run.peakKb = fileBytes(peakFile).trimmed().toLong();
    run.err = QString::fromUtf8(fileBytes(errFile));
    return run;
}

// Header row of four inline-string cells, A1 to D1, that every sheet built here begins with.
const char* const Titles = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>部门</t></is></c><c r="B1" t="inlineStr"><is><t>姓名</t></is></c>)"
                           R"(<c r="C1" t="inlineStr"><is><t>登记号码</t></is></c><c r="D1" t="inlineStr"><is><t>日期时间</t></is></c></row>)";

QByteArray sheetXml(const QByteArray& rows)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
           + QByteArray(Titles) + rows + "</sheetData></worksheet>";
}

// A workbook of one sheet named like the file, with the parts as given
// (a part given empty is left out).
struct Parts {
    QByteArray sheet = sheetXml({});
    QByteArray strings;
};

// Each part is deflated at level 6; a failing ASSERT here returns from this function only, and
// gtest records the failure.
void addPart(zipFile zip, const char* name, const QByteArray& data)
{
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6), ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
}

// The minimum package: content types, a workbook listing one sheet, and a relationship pointing
// rId1 at worksheets/sheet1.xml.
void addWorkbook(zipFile zip, const QString& sheetName)
{
    addPart(zip, "[Content_Types].xml",
            R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)");
    addPart(zip, "xl/workbook.xml",
            R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name=")"
                + sheetName.toUtf8() + R"(" sheetId="1" r:id="rId1"/></sheets></workbook>)");
    addPart(zip, "xl/_rels/workbook.xml.rels",
            R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)");
}

void writeWorkbook(const QString& path, const Parts& parts)
{
    zipFile zip = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    // The sheet is named after the file's base name, so far-column.xlsx holds a sheet named
    // far-column.
    addWorkbook(zip, QFileInfo(path).completeBaseName());
    addPart(zip, "xl/worksheets/sheet1.xml", parts.sheet);
    if (!parts.strings.isEmpty()) addPart(zip, "xl/sharedStrings.xml", parts.strings);
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// A sheet that inflates to 2 GiB from about 2 MB: one deflated block of
// rows, flushed so that it stands alone, written 2,048 times.
void writeBomb(const QString& path)
{
    // The head is the header-only sheet with its closing tags cut off, so the repeated rows fall
    // inside the open sheetData.
    const QByteArray head = sheetXml({}).chopped(int(qstrlen("</sheetData></worksheet>")));
    QByteArray row = R"(<row><c t="inlineStr"><is><t>d</t></is></c><c t="inlineStr"><is><t>n</t></is></c><c><v>1</v></c><c><v>40483.5</v></c></row>)";
    QByteArray block;
    while (block.size() + row.size() <= (1 << 20)) block += row;
    block += QByteArray((1 << 20) - block.size(), ' ');
    const QByteArray tail = "</sheetData></worksheet>";
    constexpr int Blocks = 2048;

    z_stream z{};
    // Negative window bits give raw deflate with no zlib header, which is what a zip member
    // stores.
    ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    const auto deflated = [&](const QByteArray& in, int flush) {
        QByteArray out(int(deflateBound(&z, uLong(in.size()))) + 64, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        z.avail_in = uInt(in.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        deflate(&z, flush);
        out.resize(out.size() - int(z.avail_out));
        return out;
    };
    // Z_FULL_FLUSH ends byte-aligned and resets the history, so the deflated block refers to
    // nothing before it and can be written 2,048 times as it stands; Z_FINISH closes the stream
    // after the tail.
    const QByteArray deflatedHead = deflated(head, Z_FULL_FLUSH);
    const QByteArray deflatedBlock = deflated(block, Z_FULL_FLUSH);
    const QByteArray deflatedTail = deflated(tail, Z_FINISH);
    deflateEnd(&z);

    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(head.constData()), uInt(head.size()));
    const uLong blockCrc = crc32(0, reinterpret_cast<const Bytef*>(block.constData()), uInt(block.size()));
    // crc32_combine appends the block's CRC once per copy, giving the CRC of the whole inflated
    // sheet without building 2 GiB in memory.
    for (int i = 0; i < Blocks; ++i) crc = crc32_combine(crc, blockCrc, block.size());
    crc = crc32(crc, reinterpret_cast<const Bytef*>(tail.constData()), uInt(tail.size()));
    // The inflated size passes 2 GiB, so it is kept in 64 bits and the member is opened with zip64
    // on.
    const quint64 size = quint64(head.size()) + quint64(block.size()) * Blocks + quint64(tail.size());

    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    addWorkbook(zip, QFileInfo(path).completeBaseName());
    zip_fileinfo info{};
    // raw set to 1 makes minizip store the given bytes as already deflated; their inflated size
    // and CRC are supplied at zipCloseFileInZipRaw64.
    ASSERT_EQ(zipOpenNewFileInZip2_64(zip, "xl/worksheets/sheet1.xml", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1, 1), ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, deflatedHead.constData(), unsigned(deflatedHead.size())), ZIP_OK);
    for (int i = 0; i < Blocks; ++i) ASSERT_EQ(zipWriteInFileInZip(zip, deflatedBlock.constData(), unsigned(deflatedBlock.size())), ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, deflatedTail.constData(), unsigned(deflatedTail.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZipRaw64(zip, size, crc), ZIP_OK);
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Every punch carries the same numeric serial; the good-file test reads it back as a punch time.
QByteArray punchCell(const char* ref) { return QByteArray(R"(<c r=")") + ref + R"("><v>40483.5</v></c>)"; }
QByteArray textCell(const char* ref, const QByteArray& text)
{
    return QByteArray(R"(<c r=")") + ref + R"(" t="inlineStr"><is><t>)" + text + "</t></is></c>";
}

// file is both the name written in the temporary folder and text the message must contain; make
// writes the file at the given path.
struct Hostile {
    const char* file;
    std::function<void(const QString&)> make;
    QStringList mentions; // what the message names besides the file
};

TEST(HostileFiles, EachIsRefusedWithoutASignalWithinBoundedMemoryAndKqkUntouched)
{
    // A valid data row, so the far-column case meets its bad cell on row 3 after a good row 2.
    const QByteArray goodRow = "<row r=\"2\">" + textCell("A2", "办公室") + textCell("B2", "测试甲") + textCell("C2", "7") + punchCell("D2") + "</row>";
    const std::vector<Hostile> cases{
        {"far-column.xlsx",
         [&](const QString& p) { writeWorkbook(p, {sheetXml(goodRow + "<row r=\"3\">" + textCell("ZZZZZZZ3", "x") + "</row>")}); },
         {"ZZZZZZZ3", "超出了工作表的范围"}},
        {"far-column-2.xlsx",
         [&](const QString& p) { writeWorkbook(p, {sheetXml("<row r=\"2\">" + textCell("MWLQKWS2", "x") + "</row>")}); },
         {"MWLQKWS2"}},
        {"twenty-far-cells.xlsx",
         [&](const QString& p) {
             QByteArray row = "<row r=\"2\">";
             // Twenty cells all at XFE2, one column past XFD, the last column a workbook can have.
             for (int i = 0; i < 20; ++i) row += textCell("XFE2", "x");
             writeWorkbook(p, {sheetXml(row + "</row>")});
         },
         {"XFE2"}},
        {"far-row.xlsx", [&](const QString& p) { writeWorkbook(p, {sheetXml("<row r=\"1048577\">" + textCell("A1048577", "x") + "</row>")}); },
         {"1048577"}},
        {"bomb.xlsx", [&](const QString& p) { writeBomb(p); }, {"xl/worksheets/sheet1.xml", "解压后超过"}},
        {"deep.xlsx", // elements opened without end: the parser keeps each
         [&](const QString& p) { writeWorkbook(p, {sheetXml("<row r=\"2\"><c r=\"A2\">" + QByteArray("<x>").repeated(100000) + "</c></row>")}); },
         {"嵌套超过"}},
        {"open-merges.xlsx", // 260 MB of merge tags that never close, after the rows
         [&](const QString& p) {
             QByteArray xml = sheetXml("");
             // 24 << 20 copies of an 11-byte open tag, about 264 MiB, inserted before </worksheet>
             // so they follow the rows and never close.
             xml.insert(xml.indexOf("</worksheet>"), "<mergeCells>" + QByteArray("<mergeCell ").repeated(24 << 20));
             writeWorkbook(p, {xml});
         },
         {"不是格式正确的 XML"}},
        {"nul-run.dat", // a worn stick's run of NULs, 200 KB without a line break
         [](const QString& p) { writeBytes(p, "7\t2010-11-01 08:00:00\t1\n" + QByteArray(200 << 10, '\0') + "\n"); },
         {"第 2 行超过"}},
        {"huge-text.xlsx",
         [&](const QString& p) { writeWorkbook(p, {sheetXml("<row r=\"2\">" + textCell("B2", QByteArray(3 << 20, 'a')) + "</row>")}); },
         {"连续文字或标记"}},
        {"long-cell.xlsx",
         [&](const QString& p) { writeWorkbook(p, {sheetXml("<row r=\"2\">" + textCell("B2", QByteArray(40000, 'a')) + "</row>")}); },
         {"第 2 行第 2 列", "32767"}},
        {"broken-strings.xlsx",
         [&](const QString& p) {
             // The second shared string opens a <t> it never closes, so sharedStrings.xml is not
             // well formed.
             writeWorkbook(p, {sheetXml(R"(<row r="2"><c r="A2" t="s"><v>0</v></c><c r="B2" t="s"><v>1</v></c><c r="C2"><v>7</v></c>)" + punchCell("D2") + "</row>"),
                               R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>办公室</t></si><si><t>测试<t></si></sst>)"});
         },
         {"xl/sharedStrings.xml", "不是格式正确的 XML"}},
        {"entity-strings.xlsx",
         [&](const QString& p) {
             // The shared strings declare entities in a DTD, and the expected message names the
             // DTD itself.
             writeWorkbook(p, {sheetXml(R"(<row r="2"><c r="A2" t="s"><v>0</v></c><c r="B2" t="s"><v>0</v></c><c r="C2"><v>7</v></c>)" + punchCell("D2") + "</row>"),
                               R"(<?xml version="1.0"?><!DOCTYPE sst [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>)"
                               R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>&b;</t></si></sst>)"});
         },
         {"xl/sharedStrings.xml", "DTD"}},
        {"missing-string.xlsx",
         [&](const QString& p) {
             // Cell B2 points at shared string 5 while the table holds only string 0.
             writeWorkbook(p, {sheetXml(R"(<row r="2"><c r="A2" t="s"><v>0</v></c><c r="B2" t="s"><v>5</v></c><c r="C2"><v>7</v></c>)" + punchCell("D2") + "</row>"),
                               R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>办公室</t></si></sst>)"});
         },
         {"共享字符串“5”"}},
        {"bom-bad-byte.csv",
         [](const QString& p) { writeBytes(p, "\xEF\xBB\xBF部门,姓名,登记号码,日期时间\n办公室,测试\xFF,7,2010-11-01 08:00:00\n"); },
         {"第 2 行", "不是有效的 UTF-8"}},
        {"latin1-byte.csv",
         [](const QString& p) { writeBytes(p, "部门,姓名,登记号码,日期时间\n办公室,Ren\xE9" "e,7,2010-11-01 08:00:00\n"); },
         {"第 2 行", "第 54 个字节", "不是有效的 UTF-8"}},
        {"fifty-megabyte-name.csv",
         [](const QString& p) {
             // 50 << 20 is 52,428,800 one-byte characters, the count the message must give.
             writeBytes(p, "部门,姓名,登记号码,日期时间\n办公室," + QByteArray(50 << 20, 'a') + ",7,2010-11-01 08:00:00\n");
         },
         {"第 2 行", "“姓名”有 52428800 个字符", "最多 50 个字符"}},
        {"repeated-string.xls",
         [](const QString& p) { // 600 KB: 60,000 cells naming one shared string of 4,000 characters
             using B = Biff8Writer;
             std::vector<B::Row> rows{{B::text("部门"), B::text("姓名"), B::text("登记号码"), B::text("日期时间")}};
             // 60,000 rows repeat one 4,000-character name; the message must point at row 2, the
             // first data row.
             const QString name(4000, u'名');
             for (int i = 0; i < 60000; ++i)
                 rows.push_back({B::text("办公室"), B::text(name), B::number(7), B::dateTime(DateTime::fromParts(2010, 11, 1, 8))});
             B::write(p, QStringLiteral("repeated-string"), rows);
         },
         {"第 2 行", "“姓名”有 4000 个字符"}},
        {"long-number.xlsx",
         [&](const QString& p) {
             // 51 digits, one more than the 50 that the good-file test imports.
             writeWorkbook(p, {sheetXml("<row r=\"2\">" + textCell("A2", "办公室") + textCell("B2", "测试乙") + textCell("C2", QByteArray(51, '9')) + punchCell("D2") + "</row>")});
         },
         {"第 2 行", "“登记号码”有 51 个字符"}},
    };

    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("kq.mdb"));
    {
        auto d = Database::open(db);
        // One row already in kqk, then a TRUNCATE checkpoint moves everything into the main file
        // and empties the log, so the main file's bytes alone stand for the database's content.
        d->exec(QStringLiteral("INSERT INTO kqk (bm, xm, ygbh, dksj, nyr) VALUES ('办公室', '测试丙', '3', '2010-11-02 08:00:00', '2010-11-02')"));
        d->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    const QByteArray before = fileBytes(db);
    ASSERT_FALSE(before.isEmpty());
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = dir.filePath(QString::fromUtf8(c.file));
        c.make(file);
        const ChildRun run = runMeasured(dir.path(), {QStringLiteral("import"), file});
        EXPECT_EQ(run.signal, 0);
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.file))) << run.err.left(400).toStdString();
        for (const QString& m : c.mentions) EXPECT_TRUE(run.err.contains(m)) << m.toStdString() << " in " << run.err.left(400).toStdString();
        // AddressSanitizer keeps freed memory in quarantine and maps shadow
        // memory: its figures say nothing of the program's own.
        if (!UnderSanitizers) EXPECT_LT(run.peakKb, PeakLimitKb);
        std::printf("%-26s exit %d, peak %ld KB\n", c.file, run.status, run.peakKb);
        EXPECT_EQ(fileBytes(db), before);
        // Removing the file keeps the folder as the next case expects, apart from stderr.txt and
        // peak.txt, which each run overwrites.
        QFile::remove(file);
    }
}

TEST(HostileFiles, AGoodFileBesideThemStillImports)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("good.xlsx"));
    // The name's entities decode to angle brackets and quotes stored as plain text, and a 50-digit
    // number is accepted.
    writeWorkbook(file, {sheetXml("<row r=\"2\">" + textCell("A2", "办公室") + textCell("B2", "&lt;img src=&quot;x.png&quot;&gt;") + textCell("C2", QByteArray(50, '9')) + punchCell("D2") + "</row>")});
    const ChildRun run = runMeasured(dir.path(), {QStringLiteral("import"), file});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    auto db = Database::open(dir.filePath(QStringLiteral("kq.mdb")));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT xm || '|' || length(ygbh) || '|' || dksj FROM kqk")).toText(),
              QStringLiteral("<img src=\"x.png\">|50|2010-11-01 12:00:00"));
}

// What stands in the way is named with the file: a folder, a link to nothing.
TEST(HostileFiles, MessagesNameTheFileAndTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("kq.mdb")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.csv")));
    // QFile::link takes the target first: link.mdb points at gone.mdb, which is never made.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone.mdb")), dir.filePath(QStringLiteral("link.mdb"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone.xlsx")), dir.filePath(QStringLiteral("link.xlsx"))));
    const QString gone = QDir::toNativeSeparators(dir.filePath(QStringLiteral("gone.mdb")));
    struct Case {
        QStringList args;
        QStringList mentions;
    };
    const std::vector<Case> cases{
        {{"sql", "select 1"}, {"kq.mdb", "是一个文件夹"}},
        {{"init"}, {"kq.mdb", "是一个文件夹"}},
        {{"--db", "link.mdb", "sql", "select 1"}, {"link.mdb", gone, "不存在"}},
        {{"--db", "link.mdb", "init"}, {"link.mdb", "不存在"}},
        {{"--db", "new.mdb", "import", "folder.csv"}, {"folder.csv", "是一个文件夹"}},
        {{"--db", "new.mdb", "import", "link.xlsx"}, {"link.xlsx", "gone.xlsx", "不存在"}},
        {{"--db", "new.mdb", "import", "missing.csv"}, {"missing.csv", "文件不存在"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliResult r = runCli(dir.path(), c.args);
        EXPECT_EQ(r.status, 1);
        for (const QString& m : c.mentions) EXPECT_TRUE(r.err.contains(m)) << r.err.toStdString();
    }
    // Neither sql nor init through the dangling link created its target.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("gone.mdb"))));
}

// A text no workbook cell can hold (typed in with sql, say) fails the export
// by its cell; the workbook is not written without it.
TEST(HostileFiles, AnExportThatCannotHoldACellFailsNamingIt)
{
    QTemporaryDir dir;
    {
        auto db = Database::open(dir.filePath(QStringLiteral("kq.mdb")));
        // ?1 binds a 40,000-character name, more than the 32,767 characters a workbook cell can
        // hold.
        db->exec(QStringLiteral("INSERT INTO kqk (bm, xm, ygbh, dksj, bz, js, nyr) VALUES ('办公室', ?1, '5', '2010-11-01 08:00:00', '正常', 1, '2010-11-01')"),
                 {{QStringLiteral("?1"), QString(40000, u'名')}});
    }
    const QString sheet = dir.filePath(QStringLiteral("sheet.xlsx"));
    const CliResult r = runCli(dir.path(), {"sheet", "2010-11", "--xlsx", sheet});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("无法导出Excel文件"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("第 3 行第 2 列"))) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(sheet));
    // No hidden temporary .xlsx-export-* file may be left beside it either.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".xlsx-export-*")}, QDir::Files | QDir::Hidden), QStringList());
}

// The file is read before the write lock is taken: while a long file is
// still being read, another process writes without waiting.
TEST(HostileFiles, ALongReadKeepsNoOtherCommandWaiting)
{
    QTemporaryDir dir;
    const QString tmp = dir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkdir(tmp));
    const QString file = dir.filePath(QStringLiteral("long.xlsx"));
    QByteArray rows;
    std::set<std::pair<int, QByteArray>> punches; // equal rows are one punch
    // Rows 2 to 300,000 share one department and name; the number is r % 500, the serial's day
    // 40483 + r % 28 and its hundredths r % 97, so many rows repeat. Row 2 gives number 2 and
    // serial 40485.02.
    for (int r = 2; r <= 300000; ++r) {
        const QByteArray serial = QByteArray::number(40483 + r % 28) + '.' + QByteArray::number(r % 97).rightJustified(2, '0');
        // The set keeps one entry per distinct number and serial, the count of punches the import
        // is expected to store.
        punches.insert({r % 500, serial});
        rows += "<row r=\"" + QByteArray::number(r) + "\">" + textCell("A", "办公室") + textCell("B", "测试己") +
                "<c><v>" + QByteArray::number(r % 500) + "</v></c><c><v>" + serial + "</v></c></row>";
    }
    writeWorkbook(file, {sheetXml(rows)});
    { auto db = Database::open(dir.filePath(QStringLiteral("kq.mdb"))); }

    QProcess import;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The test watches this folder for the import's working file.
    env.insert(QStringLiteral("TMPDIR"), tmp); // where the import keeps what it has read
    import.setProcessEnvironment(env);
    import.setWorkingDirectory(dir.path());
    import.start(QStringLiteral(TV_CLI), {QStringLiteral("import"), file});
    ASSERT_TRUE(import.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    // The working file's appearance marks that reading has begun; polling every 5 ms stops after
    // 60 s either way.
    while (QDir(tmp).entryList({QStringLiteral("tallyvane-import-*.db")}, QDir::Files).isEmpty() && waited.elapsed() < 60000)
        QThread::msleep(5);
    // If the import had already finished, the write below would prove nothing.
    ASSERT_EQ(import.state(), QProcess::Running) << "the import ended before the test could write";

    QProcessEnvironment impatient = QProcessEnvironment::systemEnvironment();
    impatient.insert(QStringLiteral("TALLYVANE_BUSY_TIMEOUT_MS"), QStringLiteral("0"));
    const CliResult write = runCli(dir.path(), {"calendar", "2010-11-06", "work"}, impatient);
    EXPECT_EQ(write.status, 0) << write.err.toStdString();
    // The import still running after the write shows the write was done during the read, not after
    // it.
    EXPECT_EQ(import.state(), QProcess::Running) << "the write came after the reading";

    ASSERT_TRUE(import.waitForFinished(300000));
    EXPECT_EQ(import.exitCode(), 0) << import.readAllStandardError().toStdString();
    auto db = Database::open(dir.filePath(QStringLiteral("kq.mdb")));
    // Duplicate rows collapse, so the stored count equals the distinct pairs collected above.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM kqk")).toInt(), int(punches.size()));
    // The import leaves no working file behind in TMPDIR.
    EXPECT_EQ(QDir(tmp).entryList(QDir::Files), QStringList());
}

} // namespace
