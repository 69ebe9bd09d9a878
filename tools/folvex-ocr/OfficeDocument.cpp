/*
 * Builds minimal Word and Excel packages from lists of text lines and stores them as zip archives.
 * Each writer streams its main part through a shared XML helper, adds the content types and
 * relationships that lead a reader to that part, and passes all parts to one archive function.
 * Part names, relationship targets and content types refer to one another as plain strings, so a
 * renamed part must be changed in each of them. The archive is completed under a temporary name
 * and then takes the place of the target file.
 */
#include "OfficeDocument.h"

#include <QFile>
#include <QXmlStreamWriter>
#include <zip.h>

#include <functional>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Characters XML 1.0 cannot hold become spaces.
QString xmlSafe(QString text)
{
    // Line breaks are replaced too, though XML allows them; of the characters below 0x20 only the
    // tab stays. A form feed, for example, becomes a space.
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t') || u == 0xFFFE || u == 0xFFFF)
            c = u' ';
    }
    return text;
}

using Part = std::pair<const char *, QByteArray>;

// Wraps what `body` writes in a standalone XML 1.0 document. The writer puts its output straight
// into `data`, so that must exist before it and be returned only after the document is ended.
QByteArray xml(const std::function<void(QXmlStreamWriter &)> &body)
{
    QByteArray data;
    QXmlStreamWriter writer(&data);
    writer.writeStartDocument(u"1.0"_s, true);
    body(writer);
    writer.writeEndDocument();
    return data;
}

// The extension defaults cover the relationship files and plain XML; parts with a more specific
// type need an override. In `others` a Part pairs a name with a content type, not with the part's
// data. Names come without the leading slash, as in the archive, and get it here.
QByteArray contentTypes(const char *mainPart, const char *mainType, const QList<Part> &others = {})
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    text += "<Override PartName=\"/" + QByteArray(mainPart) + "\" ContentType=\"" + mainType + "\"/>";
    for (const auto &[part, type] : others)
        text += "<Override PartName=\"/" + QByteArray(part) + "\" ContentType=\"" + type + "\"/>";
    return text + "</Types>";
}

// Holds a single relationship with the fixed id rId1, which the workbook's sheet entry refers to.
// The target is relative to the folder of the part that owns the relationships:
// "worksheets/sheet1.xml" belongs to xl/workbook.xml and so means xl/worksheets/sheet1.xml.
QByteArray relationships(const char *type, const char *target)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"" + QByteArray(type) + "\" Target=\"" + target + "\"/>"
           "</Relationships>";
}

constexpr const char *officeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";

// Writes the parts into a new zip archive at `path`, replacing nothing until it is whole.
bool writeArchive(const QList<Part> &parts, const QString &path)
{
    const QString partial = path + u".part"_s;
    // A file left from an earlier run has to go, because ZIP_EXCL makes zip_open fail on an
    // existing one.
    QFile::remove(partial);
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!archive)
        return false;
    for (const auto &[name, data] : parts) {
        // libzip reads the data when the archive is closed; `parts` outlives that.
        zip_source_t *source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        // The archive owns the source only once it has been added, so after a failure it is freed
        // here. Discarding then drops the archive without writing it.
        if (!source || zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    // The data is written at this point, so write errors such as a full disk show up here. A
    // failed close leaves the archive open, and it must still be discarded.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        QFile::remove(partial);
        return false;
    }
    // QFile::rename does not overwrite, so the old file is removed first, and only after the new
    // archive has been closed successfully.
    QFile::remove(path);
    return QFile::rename(partial, path);
}

} // namespace

bool OfficeDocument::writeDocx(const Pages &pages, const QString &path)
{
    const QByteArray document = xml([&pages](QXmlStreamWriter &w) {
        const QString ns = u"http://schemas.openxmlformats.org/wordprocessingml/2006/main"_s;
        // Declaring the prefix before the root element makes the elements and attributes below use
        // "w" instead of a generated prefix.
        w.writeNamespace(ns, u"w"_s);
        w.writeStartElement(ns, u"document"_s);
        w.writeStartElement(ns, u"body"_s);
        for (qsizetype page = 0; page < pages.size(); ++page) {
            const QStringList &lines = pages.at(page);
            // A page without lines still gets one empty paragraph, since its page break needs a
            // paragraph to stand in; value() then gives an empty string for the text.
            for (qsizetype line = 0; line < std::max<qsizetype>(lines.size(), 1); ++line) {
                w.writeStartElement(ns, u"p"_s);
                w.writeStartElement(ns, u"r"_s);
                // The break opens each page but the first, so three pages get two breaks and no
                // empty page follows the last.
                if (page > 0 && line == 0) {
                    w.writeEmptyElement(ns, u"br"_s);
                    w.writeAttribute(ns, u"type"_s, u"page"_s);
                }
                w.writeStartElement(ns, u"t"_s);
                // Without this attribute, a reader may drop spaces at the ends of the text.
                w.writeAttribute(u"xml:space"_s, u"preserve"_s);
                w.writeCharacters(xmlSafe(lines.value(line)));
                w.writeEndElement();
                w.writeEndElement();
                w.writeEndElement();
            }
        }
        w.writeEndElement();
        w.writeEndElement();
    });
    const char *mainType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
    return writeArchive({{"[Content_Types].xml", contentTypes("word/document.xml", mainType)},
                         {"_rels/.rels", relationships(officeDocument, "word/document.xml")},
                         {"word/document.xml", document}},
                        path);
}

bool OfficeDocument::writeXlsx(const Pages &pages, const QString &path)
{
    const QByteArray sheet = xml([&pages](QXmlStreamWriter &w) {
        const QString ns = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main"_s;
        w.writeDefaultNamespace(ns);
        w.writeStartElement(ns, u"worksheet"_s);
        w.writeStartElement(ns, u"sheetData"_s);
        // Rows are numbered on across pages, from 1: pages of 2, 0 and 3 lines fill A1 to A5. A
        // blank page takes no row, and nothing in the sheet marks where a page ends.
        qsizetype row = 0;
        for (const QStringList &lines : pages) {
            for (const QString &line : lines) {
                ++row;
                w.writeStartElement(ns, u"row"_s);
                w.writeAttribute(u"r"_s, QString::number(row));
                w.writeStartElement(ns, u"c"_s);
                w.writeAttribute(u"r"_s, u"A%1"_s.arg(row));
                // Inline strings keep the text in the cell itself, so the package needs no
                // shared-strings part.
                w.writeAttribute(u"t"_s, u"inlineStr"_s);
                w.writeStartElement(ns, u"is"_s);
                w.writeTextElement(ns, u"t"_s, xmlSafe(line));
                w.writeEndElement();
                w.writeEndElement();
                w.writeEndElement();
            }
        }
        w.writeEndElement();
        w.writeEndElement();
    });
    const QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const char *workbookType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
    const char *sheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
    // A reader goes from the root relationships to the workbook, and from there through rId1 to
    // the sheet. This takes one relationship file more than the Word package, and the sheet needs
    // its own content type.
    return writeArchive(
        {{"[Content_Types].xml", contentTypes("xl/workbook.xml", workbookType, {{"xl/worksheets/sheet1.xml", sheetType}})},
         {"_rels/.rels", relationships(officeDocument, "xl/workbook.xml")},
         {"xl/workbook.xml", workbook},
         {"xl/_rels/workbook.xml.rels",
          relationships("http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet",
                        "worksheets/sheet1.xml")},
         {"xl/worksheets/sheet1.xml", sheet}},
        path);
}
