/*
 * Builds small .xlsx workbooks for import tests with minizip. The caller supplies row XML, and
 * optional merge ranges and shared strings. writeXlsxSheets writes the package parts: content
 * types, relationships, workbook, a fixed style sheet, the shared-string table and one worksheet
 * part per sheet. Sheet i (counting from 1) becomes xl/worksheets/sheet{i}.xml with relationship
 * rId{i} and sheetId i, so these three lists must be built in the same loop. inlineCell and
 * titleRow produce row XML that needs no shared strings.
 */
#include "xlsxmaker.h"
#include <QFile>
#include <stdexcept>
#include <string>
#include <zip.h>

namespace {

// %1 is replaced by one Override element per worksheet part.
const char* const ContentTypes = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
%1</Types>)";

const char* const RootRels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>)";

// Styles and shared strings use non-numeric Ids so they never collide with the rId1, rId2… ids
// given to sheets.
const char* const WorkbookRels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rStyles" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
<Relationship Id="rStrings" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
%1</Relationships>)";

// Cell style indexes for the s attribute: 0 is general, 1 is the custom date-and-time format 164,
// 2 is built-in format 14 (a date) and 3 is built-in format 21 (a time).
const char* const Styles = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy\-mm\-dd hh:mm:ss"/></numFmts>
<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="164" applyNumberFormat="1"/><xf numFmtId="14" applyNumberFormat="1"/><xf numFmtId="21" applyNumberFormat="1"/></cellXfs>
</styleSheet>)";

// Escapes &, <, > and ", so names and texts are valid both as attribute values and as element
// content.
QString escaped(const QString& s) { return s.toHtmlEscaped(); }

void add(zipFile zip, const char* name, const QByteArray& data)
{
    // Zero-filled info writes the entry with no date or file attributes. Any of the three steps
    // failing throws with the entry's name.
    zip_fileinfo info{};
    if (zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION) != ZIP_OK
        || zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())) != ZIP_OK || zipCloseFileInZip(zip) != ZIP_OK)
        throw std::runtime_error(std::string("cannot add ") + name);
}

} // namespace

void writeXlsx(const QString& path, const QString& rowsXml, const QString& mergeCellsXml, const QString& sharedStringsXml)
{
    // One sheet named Sheet1, so any merge ranges given apply to it.
    writeXlsxSheets(path, {{QStringLiteral("Sheet1"), rowsXml}}, mergeCellsXml, sharedStringsXml);
}

void writeXlsxSheets(const QString& path, const std::vector<std::pair<QString, QString>>& sheets,
                     const QString& mergeCellsXml, const QString& sharedStringsXml)
{
    // APPEND_STATUS_CREATE starts a new archive. encodeName gives the path in the local
    // file-system encoding.
    zipFile zip = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip) throw std::runtime_error("cannot create " + path.toStdString());
    QString overrides, relationships, sheetList;
    // Counts from 1 because part names, relationship ids and sheetIds all start at 1 (for example,
    // the second sheet becomes sheet2.xml, rId2, sheetId 2).
    for (size_t i = 1; i <= sheets.size(); ++i) {
        const QString n = QString::number(i);
        overrides += QStringLiteral(R"(<Override PartName="/xl/worksheets/sheet%1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)").arg(n);
        relationships += QStringLiteral(R"(<Relationship Id="rId%1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet%1.xml"/>)").arg(n);
        // Only the sheet name is escaped. The row XML in sheets[i].second is inserted as given.
        sheetList += QStringLiteral(R"(<sheet name="%1" sheetId="%2" r:id="rId%2"/>)").arg(escaped(sheets[i - 1].first), n);
    }
    const QString workbook = QStringLiteral(
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets>%1</sheets></workbook>)").arg(sheetList);
    const QString strings = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">%1</sst>)").arg(sharedStringsXml);
    // If an entry fails, the archive is closed before rethrowing, so the handle is released even
    // though the file on disk is incomplete.
    try {
        add(zip, "[Content_Types].xml", QString::fromUtf8(ContentTypes).arg(overrides).toUtf8());
        add(zip, "_rels/.rels", RootRels);
        add(zip, "xl/workbook.xml", workbook.toUtf8());
        add(zip, "xl/_rels/workbook.xml.rels", QString::fromUtf8(WorkbookRels).arg(relationships).toUtf8());
        add(zip, "xl/styles.xml", Styles);
        add(zip, "xl/sharedStrings.xml", strings.toUtf8());
        for (size_t i = 0; i < sheets.size(); ++i) {
            QString sheet = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)") + sheets[i].second
                            + QStringLiteral("</sheetData>");
            // Merge ranges are added to the first sheet only, and after sheetData, where the
            // worksheet schema places mergeCells.
            if (i == 0 && !mergeCellsXml.isEmpty()) sheet += QStringLiteral("<mergeCells>%1</mergeCells>").arg(mergeCellsXml);
            sheet += QStringLiteral("</worksheet>");
            add(zip, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1).toUtf8().constData(), sheet.toUtf8());
        }
    } catch (...) {
        // The result of this close is ignored because the original error is the one rethrown.
        zipClose(zip, nullptr);
        throw;
    }
    if (zipClose(zip, nullptr) != ZIP_OK) throw std::runtime_error("cannot finish " + path.toStdString());
}

QString inlineCell(const QString& ref, const QString& text)
{
    // The text is stored inline with t="inlineStr", so the cell needs no entry in
    // sharedStrings.xml.
    return QStringLiteral(R"(<c r="%1" t="inlineStr"><is><t>%2</t></is></c>)").arg(ref, escaped(text));
}

QString titleRow(int row)
{
    // The row number serves as both the row's r attribute and the cell references. For example,
    // titleRow(3) gives cells A3 to D3 with the four column titles.
    const QString n = QString::number(row);
    return QStringLiteral(R"(<row r="%1">)").arg(n) + inlineCell(QStringLiteral("A") + n, QStringLiteral("部门"))
           + inlineCell(QStringLiteral("B") + n, QStringLiteral("姓名")) + inlineCell(QStringLiteral("C") + n, QStringLiteral("登记号码"))
           + inlineCell(QStringLiteral("D") + n, QStringLiteral("日期时间")) + QStringLiteral("</row>");
}
