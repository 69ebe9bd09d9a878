#include "support/TestCorpus.h"
#include "support/ToolRun.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/support/FileReading.h>
#include <QBPDFKit/support/QBPDFException.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

// Every object the engine reads from a file is the object another reader reads: qpdf's JSON of
// each file that `qpdf --check` passes is held against the engine's reading of the same
// objects, through the cross-reference data alone, as `qbpdftool obj` reads them.

namespace {

// The corpus files that qpdf checks without a warning and that need no password.
QStringList filesQpdfPasses()
{
    const QDir corpus = TestCorpus::folder();
    QFile manifest(corpus.filePath(u"manifest.tsv"_s));
    if (!manifest.open(QIODevice::ReadOnly))
        return {};
    const QStringList header = QString::fromUtf8(manifest.readLine()).trimmed().split(u'\t');
    const qsizetype fileColumn = header.indexOf(u"file"_s);
    const qsizetype checkColumn = header.indexOf(u"qpdf_check"_s);
    const qsizetype encryptedColumn = header.indexOf(u"encrypted"_s);
    QStringList files;
    while (!manifest.atEnd()) {
        const QStringList row = QString::fromUtf8(manifest.readLine()).chopped(1).split(u'\t');
        if (row.size() == header.size() && row[checkColumn] == u"ok"_s && row[encryptedColumn] == u"n"_s)
            files.append(corpus.filePath(row[fileColumn]));
    }
    return files;
}

// PDFDocEncoding where it differs from Latin-1.
QString pdfDocText(const QByteArray &bytes)
{
    static const char16_t high[] = {0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
                                    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
                                    0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0xFFFD};
    static const char16_t low[] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
    QString text;
    for (const char byte : bytes) {
        const uchar code = uchar(byte);
        if (code >= 0x80 && code <= 0x9F)
            text += QChar(high[code - 0x80]);
        else if (code >= 0x18 && code <= 0x1F)
            text += QChar(low[code - 0x18]);
        else if (code == 0xA0)
            text += QChar(0x20AC);
        else
            text += QChar(code);
    }
    return text;
}

// Whether the engine's string is the one qpdf shows: "b:" and its bytes in hexadecimal, or
// "u:" and its text (UTF-16 or UTF-8 after a byte order mark, else PDFDocEncoding).
bool sameString(const QByteArray &bytes, const QString &shown)
{
    if (shown.startsWith(u"b:"_s))
        return QByteArray::fromHex(shown.mid(2).toLatin1()) == bytes;
    const QString text = shown.mid(2);
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE)(bytes.mid(2)).operator QString() == text;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3)) == text;
    return pdfDocText(bytes) == text || QString::fromUtf8(bytes) == text;
}

bool sameNumber(double engine, const QJsonValue &shown)
{
    return shown.isDouble() && std::abs(engine - shown.toDouble()) <= 1e-4 * std::max(1.0, std::abs(engine));
}

bool sameValue(const QBPDFObjectPtr &object, const QJsonValue &shown);

// Whether the name's text, its escapes decoded, is the name qpdf shows: "/" and the text, or
// "n:" and its PDF syntax when it is not UTF-8.
bool sameName(const QString &decoded, const QString &shown)
{
    return shown == u'/' + decoded
        || (shown.startsWith(u"n:/"_s) && QByteArray::fromPercentEncoding(shown.mid(3).toLatin1(), '#') == decoded.toLatin1());
}

// A dictionary key as the engine keeps it, escapes and all, decoded.
QString decodedKey(const QString &key)
{
    return QBPDFObjectName::nameWithString(key)->decodedStringValue();
}

bool sameDictionary(const QBPDFDictionaryMap &entries, const QJsonObject &shown, bool streamDictionary)
{
    // qpdf, like the standard, takes a key whose value is null for an absent one, and so a key
    // whose reference names no object.
    QBPDFDictionaryMap present;
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
        const QBPDFObjectPtr target = entry.value() ? entry.value()->resolvedObject() : nullptr;
        if (target && target->objectType() != QBPDFObjectTypeNull && target->objectType() != QBPDFObjectTypeReference)
            present.insert(entry.key(), entry.value());
    }
    QJsonObject expected = shown;
    for (auto entry = expected.begin(); entry != expected.end();)
        entry = entry->isNull() ? expected.erase(entry) : entry + 1;
    // The engine keeps a stream's indirect length as the number it names.
    if (streamDictionary && expected.value(u"/Length"_s).isString()) {
        expected.remove(u"/Length"_s);
        present.remove(u"Length"_s);
    }
    if (present.size() != expected.size())
        return false;
    QHash<QString, QJsonValue> byName;
    for (auto entry = expected.constBegin(); entry != expected.constEnd(); ++entry)
        byName.insert(entry.key().startsWith(u"n:/"_s) ? QString::fromLatin1(QByteArray::fromPercentEncoding(entry.key().mid(3).toLatin1(), '#'))
                                                       : entry.key().mid(1),
                      entry.value());
    for (auto entry = present.cbegin(); entry != present.cend(); ++entry) {
        const auto value = byName.constFind(decodedKey(entry.key()));
        if (value == byName.constEnd() || !sameValue(entry.value(), *value))
            return false;
    }
    return true;
}

bool sameValue(const QBPDFObjectPtr &object, const QJsonValue &shown)
{
    if (!object)
        return shown.isNull();
    switch (object->objectType()) {
    case QBPDFObjectTypeNull:
        return shown.isNull();
    case QBPDFObjectTypeBoolean:
        return shown.isBool() && shown.toBool() == object->boolValue();
    case QBPDFObjectTypeInteger:
        return sameNumber(double(object->longLongValue()), shown);
    case QBPDFObjectTypeReal:
        return sameNumber(object->realValue(), shown);
    case QBPDFObjectTypeName:
        return sameName(std::static_pointer_cast<QBPDFObjectName>(object)->decodedStringValue(), shown.toString());
    case QBPDFObjectTypeString:
        return shown.isString() && sameString(std::static_pointer_cast<QBPDFObjectString>(object)->stringData(), shown.toString());
    case QBPDFObjectTypeReference:
        return shown.toString() == u"%1 %2 R"_s.arg(object->objectNumber()).arg(object->generation());
    case QBPDFObjectTypeArray: {
        const QBPDFArrayList elements = object->arrayValue();
        const QJsonArray expected = shown.toArray();
        if (!shown.isArray() || elements.size() != expected.size())
            return false;
        for (qsizetype index = 0; index < elements.size(); ++index)
            if (!sameValue(elements.at(index), expected.at(index)))
                return false;
        return true;
    }
    case QBPDFObjectTypeDictionary:
        return shown.isObject() && sameDictionary(object->dictionaryValue(), shown.toObject(), false);
    default:
        return false;
    }
}

struct Difference
{
    QString file;
    QString object;
    QByteArray engine;
    QByteArray qpdf;
};

// The engine's reading of each object of qpdf's JSON `objects` from the file's bytes, through
// its cross-reference data alone; the objects read differently.
QList<Difference> differencesIn(const QString &path, const QJsonObject &objects, qsizetype &compared)
{
    QList<Difference> differences;
    const auto document = QBPDFDocument::create();
    document->setDataRepresentation(std::make_shared<const QByteArray>(qbpdf::readWholeFile(path).value_or(QByteArray())));
    try {
        if (!document->workTrailer()) {
            differences.append({path, u"cross-reference data"_s, "unreadable", "read"});
            return differences;
        }
    } catch (const qbpdf::NamedException &failure) {
        differences.append({path, u"cross-reference data"_s, failure.reason().toUtf8(), "read"});
        return differences;
    }
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        const QStringList identity = it.key().mid(4).split(u' ');
        if (!it.key().startsWith(u"obj:"_s) || identity.size() != 3)
            continue;
        const QJsonObject shown = it.value().toObject();
        const bool stream = shown.contains(u"stream"_s);
        const QJsonObject streamDictionary = shown.value(u"stream"_s).toObject().value(u"dict"_s).toObject();
        // The file's layout streams are the reader's business, not objects of the document.
        const QString type = streamDictionary.value(u"/Type"_s).toString();
        if (stream && (type == u"/XRef"_s || type == u"/ObjStm"_s))
            continue;
        QBPDFObjectPtr object;
        try {
            object = document->objectWithNumber(identity[0].toUInt(), identity[1].toUInt(), true);
        } catch (const qbpdf::NamedException &) {
        }
        ++compared;
        const bool same = stream ? object && object->objectType() == QBPDFObjectTypeStream
                                       && sameDictionary(object->dictionaryValue(), streamDictionary, true)
                                 : sameValue(object && object->objectType() != QBPDFObjectTypeReference ? object : nullptr,
                                             shown.value(u"value"_s));
        if (!same)
            differences.append({path, it.key(), object ? object->directObject().left(300) : "none",
                                QJsonDocument(shown).toJson(QJsonDocument::Compact).left(300)});
    }
    return differences;
}

// A page whose annotation array, object 7, holds a free-text note. The first table's rows for
// objects 7 to 22 are three bytes off; the update's cross-reference stream lists those objects
// again, at their true offsets, as an editor that rewrote the table of its own would.
QByteArray updateListingObjectsAgain()
{
    QMap<int, QByteArray> bodies = {
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Annots 7 0 R >>"},
        {4, "<< /Length 0 >>\nstream\n\nendstream"},
        {5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
        {6, "<< /Producer (a tool) >>"},
        {7, "[ 8 0 R ]"},
        {8, "<< /Type /Annot /Subtype /FreeText /Rect [10 10 190 60] /Contents (one two three four five six) "
            "/DA (/Helv 12 Tf 0 g) >>"},
    };
    for (int number = 9; number <= 22; ++number)
        bodies.insert(number, "<< /N " + QByteArray::number(number) + " >>");
    QByteArray pdf = "%PDF-1.5\n";
    QMap<int, qsizetype> offsets;
    for (auto body = bodies.cbegin(); body != bodies.cend(); ++body) {
        offsets.insert(body.key(), pdf.size());
        pdf += QByteArray::number(body.key()) + " 0 obj\n" + body.value() + "\nendobj\n";
    }
    const qsizetype table = pdf.size();
    pdf += "xref\n0 23\n0000000000 65535 f \n";
    for (auto offset = offsets.cbegin(); offset != offsets.cend(); ++offset)
        pdf += QByteArray::number(offset.value() + (offset.key() >= 7 ? 3 : 0)).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 23 /Root 1 0 R /Info 6 0 R >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    const qsizetype update = pdf.size();
    QByteArray rows;
    const auto row = [&rows](qsizetype offset) {
        rows += char(1);
        for (int shift = 24; shift >= 0; shift -= 8)
            rows += char((offset >> shift) & 0xFF);
        rows += QByteArray(2, 0);
    };
    for (int number = 7; number <= 22; ++number)
        row(offsets.value(number));
    row(update);
    pdf += "23 0 obj\n<< /Type /XRef /Size 24 /Index [7 17] /W [1 4 2] /Root 1 0 R /Info 6 0 R /Prev " + QByteArray::number(table)
           + " /Length " + QByteArray::number(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\nstartxref\n"
           + QByteArray::number(update) + "\n%%EOF\n";
    return pdf;
}

} // namespace

// Only the newest entry of an object is read: rows of an older table that a newer section
// replaced may point anywhere, as qpdf too finds them.
TEST(ObjectReadingAgreesWithQpdf, RowsANewerSectionReplacedAreNeverRead)
{
    const QByteArray pdf = updateListingObjectsAgain();
    const auto document = QBPDFDocument::initWithData(pdf);
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->repairTry() || document->secondTry()) << "read as the file is, not repaired";
    const QBPDFObjectPtr annotations = document->objectWithNumber(7, 0, true);
    ASSERT_TRUE(annotations && annotations->objectType() == QBPDFObjectTypeArray);
    EXPECT_EQ(annotations->directObject().trimmed(), "[ 8 0 R ]");
    if (const auto shown = runTool(u"qpdf"_s, {u"--show-object=7"_s, u"{in}"_s}, pdf)) {
        EXPECT_EQ(shown->output.trimmed(), "[ 8 0 R ]");
    }
    // A save keeps the note and its six words.
    const auto saved = QBPDFDocument::initWithData(document->dataRepresentationForUpdatedDocument());
    ASSERT_TRUE(saved && saved->pageCount() == 1);
    const QBPDFObjectPtr savedAnnotations = saved->pageAtIndex(0)->pageDictionary()->object(u"Annots"_s);
    ASSERT_TRUE(savedAnnotations && savedAnnotations->arrayValue().size() == 1);
    EXPECT_EQ(QBPDFStringValueOf(savedAnnotations->arrayValue().first()->resolvedDictionary()->object(u"Contents"_s)),
              u"one two three four five six"_s);
}

TEST(ObjectReadingAgreesWithQpdf, EveryObjectOfTheFilesQpdfPassesReadsAsQpdfReadsIt)
{
    SKIP_WITHOUT_CORPUS();
    const QStringList files = filesQpdfPasses();
    if (files.isEmpty())
        GTEST_SKIP() << "the corpus has no manifest";
    QList<Difference> differences;
    qsizetype compared = 0;
    for (const QString &path : files) {
        const auto json = runTool(u"qpdf"_s, {u"--json=2"_s, u"--json-key=qpdf"_s, path}, {});
        if (!json)
            GTEST_SKIP() << "qpdf is not installed";
        ASSERT_EQ(json->exitCode, 0) << path.toStdString();
        const QJsonArray qpdf = QJsonDocument::fromJson(json->output).object().value(u"qpdf"_s).toArray();
        differences += differencesIn(path, qpdf.at(1).toObject(), compared);
    }
    EXPECT_GT(compared, 10000);
    for (const Difference &difference : std::as_const(differences))
        ADD_FAILURE() << difference.file.section(u'/', -1).toStdString() << " " << difference.object.toStdString()
                      << "\n  engine: " << difference.engine.constData() << "\n  qpdf:   " << difference.qpdf.constData();
}
