/*
 * Builds small PDF files in memory, some with entries that are wrong on purpose, and checks what a
 * document finds through their cross-reference data. A test writes objects first, then a table or
 * cross-reference stream that uses the recorded offsets, and closes the file with the position of
 * that section. Opening the bytes runs workTrailer; after that the tests look objects up by
 * number, inspect the merged entries or compare the log. The cases cover update chains, compressed
 * objects, hybrid files, damaged offsets and files with thousands of entries.
 */
#include <QBPDFKit/document/CrossReferenceListing.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/support/QBPDFException.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include "codecs/QBPDFZlib.h"
#include "support/LogCapture.h"
#include "support/PdfBuilder.h"
#include "xref/QBPDFTrailer.h"
#include "xref/XrefView.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Writes files object by object, with cross-reference tables, cross-reference streams and
// object streams whose entries the test chooses (including wrong ones).
struct FileWriter
{
    // One cross-reference stream entry. The meaning of second and third depends on type: for type
    // 1 they are the byte offset and the generation, for type 2 the number of the holding object
    // stream and the index in it. {8, 2, 2, 6} therefore says that object 8 is the seventh member
    // of object stream 2.
    struct Row
    {
        quint32 number;
        quint8 type; // 0 free, 1 in the file, 2 compressed
        quint32 second;
        quint16 third;
    };

    // The header takes 9 bytes, so the first object written starts at offset 9.
    QByteArray bytes = "%PDF-1.7\n";
    // Latest offset for a number. Writing the number again replaces it, while the earlier copy
    // stays in bytes. A test may also overwrite a value here to make a table point at the wrong
    // place.
    std::map<quint32, qsizetype> offsets;

    qsizetype object(quint32 number, const QByteArray &body)
    {
        // Taken before the bytes grow, as the entry has to point at the object's header.
        offsets[number] = bytes.size();
        bytes += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
        return offsets[number];
    }

    // Length counts the data as passed in, so after any filter, and leaves out the line break
    // before endstream.
    void stream(quint32 number, const QByteArray &entries, const QByteArray &data)
    {
        object(number, "<< " + entries + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream");
    }

    // An object stream holding `objects` (number and body), deflated.
    void objectStream(quint32 number, const QList<std::pair<quint32, QByteArray>> &objects)
    {
        // The header is a list of number and offset pairs, the offsets counted from the start of
        // the body, and First is the header's length. For 5 with "50" and 6 with "60" the header
        // is "5 0 6 3 ", so First is 8, and the second body starts at 3 because "50" and its line
        // break come before it.
        QByteArray header, body;
        for (const auto &[objectNumber, text] : objects) {
            header += QByteArray::number(objectNumber) + ' ' + QByteArray::number(body.size()) + ' ';
            body += text + '\n';
        }
        stream(number, "/Type /ObjStm /Filter /FlateDecode /N " + QByteArray::number(objects.size()) + " /First " + QByteArray::number(header.size()),
               qbpdf::deflateData(header + body));
    }

    // A classic table of the in-file `numbers` (one subsection each) and its trailer.
    qsizetype table(const QList<quint32> &numbers, const QByteArray &trailerEntries)
    {
        // Taken before the section is written: startxref and Prev have to name the offset of the
        // word xref itself.
        const qsizetype xref = bytes.size();
        bytes += "xref\n0 1\n0000000000 65535 f \n";
        // Table entries have a fixed width of 20 bytes, hence the padding to ten digits: offset 9
        // becomes 0000000009. The number must have been written before, since offsets.at() throws
        // for an unknown one.
        for (quint32 number : numbers)
            bytes += QByteArray::number(number) + " 1\n" + QByteArray::number(offsets.at(number)).rightJustified(10, '0') + " 00000 n \n";
        bytes += "trailer\n<< " + trailerEntries + " >>\n";
        return xref;
    }

    // A cross-reference stream (W [1 4 2], one Index pair per row), deflated and PNG-Up
    // predicted when `predicted`.
    qsizetype xrefStream(quint32 number, const QList<Row> &rows, const QByteArray &entries, bool predicted = false)
    {
        QByteArray data, index;
        // The row above the first one counts as zeros for the Up predictor.
        QByteArray previous(7, '\0');
        for (const Row &row : rows) {
            QByteArray entry;
            entry += char(row.type);
            // Big-endian, the highest byte first: an offset of 300 becomes the bytes 0, 0, 1, 44.
            for (int shift = 24; shift >= 0; shift -= 8)
                entry += char(row.second >> shift);
            entry += char(row.third >> 8);
            entry += char(row.third);
            if (predicted) {
                // A predicted row starts with its filter type, 2 for Up, followed by the
                // differences from the row above modulo 256. That makes 8 bytes per row, while
                // Columns stays 7 because it does not count the type byte.
                data += char(2);
                for (int i = 0; i < 7; ++i)
                    data += char(entry[i] - previous[i]);
                previous = entry;
            } else {
                data += entry;
            }
            index += QByteArray::number(row.number) + " 1 ";
        }
        const QByteArray filter = predicted ? "/Filter /FlateDecode /DecodeParms << /Columns 7 /Predictor 12 >> " : "";
        const qsizetype xref = bytes.size();
        stream(number, "/Type /XRef /W [1 4 2] /Index [" + index + "] " + filter + entries, predicted ? qbpdf::deflateData(data) : data);
        return xref;
    }

    // Returns a finished copy and leaves bytes without the ending, so a test can append another
    // table and call this again.
    QByteArray finish(qsizetype xref)
    {
        return bytes + "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    }
};

// Opens the bytes and expects workTrailer to report success. A parse failure thrown by it goes on
// to the caller, so tests that expect one call workTrailer themselves.
std::shared_ptr<QBPDFDocument> readChain(const QByteArray &bytes)
{
    auto document = QBPDFDocument::create();
    document->setDataRepresentation(std::make_shared<const QByteArray>(bytes));
    EXPECT_TRUE(document->workTrailer());
    return document;
}

// A missing object gives "none", so a lookup that finds nothing can be compared like any other
// value.
QByteArray objectText(const std::shared_ptr<QBPDFDocument> &document, quint32 number, quint32 generation = 0)
{
    const QBPDFObjectPtr object = document->objectWithNumber(number, generation, true);
    return object ? object->directObject() : QByteArray("none");
}

} // namespace

// Object 6 is written three times and 7 once. The lookup has to take 6 from the last section and
// still reach back to the first one for 7.
TEST(QBPDFTrailer, NewestEntryWinsAcrossAnUpdateChain)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(6, "(first)");
    pdf.set(7, "(kept)");
    pdf.startUpdate();
    pdf.set(6, "(second)");
    pdf.startUpdate();
    pdf.setXrefForm(PdfBuilder::XrefForm::Stream);
    pdf.set(6, "(third)");
    const auto document = readChain(pdf.build());
    EXPECT_EQ(objectText(document, 6), "(third)");
    EXPECT_EQ(objectText(document, 7), "(kept)");
    // The offset shows which of the three copies the merged view points at.
    EXPECT_EQ(qbpdf::documentDetail(*document).crossReferenceView().entry(6, 0)->offset, quint64(pdf.offsetOf(6)));
    int sections = 0;
    for (auto section = qbpdf::documentDetail(*document).trailer(); section; section = section->previous())
        ++sections;
    EXPECT_EQ(sections, 3);
}

// Covers a move in both directions: 5 leaves object stream 2 for a place of its own, and 6 goes
// from its own place into object stream 4. The bodies all differ, so the value read tells which
// copy was used.
TEST(QBPDFTrailer, NewerDirectEntryBeatsOlderCompressedOneAndTheOtherWayRound)
{
    FileWriter file;
    file.object(1, "<< /Type /Catalog >>");
    file.objectStream(2, {{5, "50"}, {6, "60"}});
    file.object(6, "61");
    // The row for object 3 describes the stream being written. Its offset is right because the
    // arguments are evaluated before the call, when bytes still ends where object 3 will start.
    const qsizetype older = file.xrefStream(3, {{1, 1, quint32(file.offsets[1]), 0}, {2, 1, quint32(file.offsets[2]), 0},
                                                {3, 1, quint32(file.bytes.size()), 0}, {5, 2, 2, 0}, {6, 1, quint32(file.offsets[6]), 0}},
                                            "/Size 8 /Root 1 0 R");
    // The update places 5 directly and moves 6 into a new object stream.
    file.object(5, "51");
    file.objectStream(4, {{6, "62"}});
    const qsizetype newer = file.xrefStream(7, {{4, 1, quint32(file.offsets[4]), 0}, {5, 1, quint32(file.offsets[5]), 0},
                                                {6, 2, 4, 0}, {7, 1, quint32(file.bytes.size()), 0}},
                                            "/Size 8 /Root 1 0 R /Prev " + QByteArray::number(older));
    const auto document = readChain(file.finish(newer));
    EXPECT_EQ(objectText(document, 5), "51");
    EXPECT_EQ(objectText(document, 6), "62");
    // Object 6 is compressed now, so its offset is 0 and the entry names object stream 4 and index
    // 0.
    EXPECT_EQ(qbpdf::documentDetail(*document).crossReferenceView().entry(6, 0), (qbpdf::XrefView::Entry{6, 0, true, 0, 4, 0}));
    // The public list says the same, one entry per number in use, by number.
    const QList<qbpdf::CrossReferenceEntry> listed = qbpdf::crossReferenceEntries(*document);
    // Numbers 1 to 7 are in use, so object 5 stands at index 4 and object 6 at index 5.
    ASSERT_EQ(listed.size(), 7);
    EXPECT_EQ(listed.at(4), (qbpdf::CrossReferenceEntry{5, 0, false, quint64(file.offsets[5]), 0, 0}));
    EXPECT_EQ(listed.at(5), (qbpdf::CrossReferenceEntry{6, 0, true, 0, 4, 0}));
}

TEST(QBPDFTrailer, ObjectStreamsAreReadOnFirstUse)
{
    FileWriter file;
    file.object(1, "<< /Type /Catalog >>");
    file.objectStream(2, {{4, "40"}, {5, "(five)"}});
    const qsizetype xref = file.xrefStream(3, {{1, 1, quint32(file.offsets[1]), 0}, {2, 1, quint32(file.offsets[2]), 0},
                                               {4, 2, 2, 0}, {5, 2, 2, 1}},
                                           "/Size 6 /Root 1 0 R");
    const auto document = readChain(file.finish(xref));
    // Has to come before the first lookup of a member, which reads the object stream and registers
    // the object.
    EXPECT_FALSE(qbpdf::documentDetail(*document).referenceWithNumber(5, 0)); // nothing decoded at open
    EXPECT_EQ(objectText(document, 5), "(five)");
    const QBPDFObjectPtr four = document->objectWithNumber(4, 0, true);
    ASSERT_TRUE(four);
    EXPECT_EQ(four->longLongValue(), 40);
    EXPECT_EQ(document->objectCount(), 6u);
}

// An object stream's header may name what the cross-reference data places elsewhere, frees
// or does not list at all, and may name a number twice.
TEST(QBPDFTrailer, AnObjectStreamRegistersOnlyTheMembersPlacedInIt)
{
    FileWriter file;
    file.object(1, "<< /Type /Catalog >>");
    // The members by index are 4 at 0 and again at 1, 5 at 2, 6 at 3, 0 at 4, 7 at 5 and 8 at 6.
    // The entries below take 4 from index 0 and 8 from index 6, free 5, place 6 in the file and
    // say nothing of 7. So 4 reads 40 and not 41, and 6 reads 61 and not 60.
    file.objectStream(2, {{4, "40"}, {4, "41"}, {5, "50"}, {6, "60"}, {0, "0"}, {7, "70"}, {8, "80"}});
    file.object(6, "61");
    const qsizetype xref = file.xrefStream(3, {{1, 1, quint32(file.offsets[1]), 0}, {2, 1, quint32(file.offsets[2]), 0},
                                               {4, 2, 2, 0}, {5, 0, 0, 0}, {6, 1, quint32(file.offsets[6]), 0}, {8, 2, 2, 6}},
                                           "/Size 9 /Root 1 0 R");
    const auto document = readChain(file.finish(xref));
    EXPECT_EQ(objectText(document, 4), "40");
    EXPECT_EQ(objectText(document, 6), "61");
    EXPECT_EQ(objectText(document, 7), "70") << "not listed: the object stream's";
    EXPECT_EQ(objectText(document, 8), "80");
    EXPECT_FALSE(qbpdf::documentDetail(*document).hasObject(5, 0)) << "freed";
}

// Object streams read together are decoded on several threads: what each registers, and the
// failure of one, are as when they are read one at a time.
TEST(QBPDFTrailer, ObjectStreamsReadTogetherRegisterWhatEachReadAloneWould)
{
    FileWriter file;
    file.object(1, "<< /Type /Catalog >>");
    // Streams 2 and 3 both hold 12, and its entry names 3, so "(moved)" must lose even if stream 2
    // is decoded last. In stream 3 the entry for 13 names index 1, so the repeat at index 2 is
    // passed over.
    file.objectStream(2, {{10, "100"}, {11, "110"}, {12, "(moved)"}});
    file.objectStream(3, {{12, "120"}, {13, "130"}, {13, "(again)"}});
    file.objectStream(4, {{14, "140"}, {15, "(freed)"}, {16, "160"}});
    // 16 is in no entry: the first of the streams holding it gives it, whichever decodes first.
    file.objectStream(5, {{17, "170"}, {18, "(in the file)"}, {16, "(later)"}});
    // Has no data although N promises a member. Reading it fails with one line in the log, and
    // object 19, whose entry points here, is absent from the expected values.
    file.stream(6, "/Type /ObjStm /N 1 /First 4", "");
    file.object(18, "180");
    QList<FileWriter::Row> rows;
    for (quint32 number : {1, 2, 3, 4, 5, 6, 18})
        rows.append({number, 1, quint32(file.offsets[number]), 0});
    rows.append({{7, 1, quint32(file.bytes.size()), 0}, {10, 2, 2, 0}, {11, 2, 2, 1}, {12, 2, 3, 0}, {13, 2, 3, 1},
                 {14, 2, 4, 0}, {15, 0, 0, 1}, {17, 2, 5, 0}, {19, 2, 6, 0}});
    const auto document = readChain(file.finish(file.xrefStream(7, rows, "/Size 20 /Root 1 0 R")));
    // Created after opening, so the count below covers only what is logged while the objects are
    // read.
    LogCapture log;
    // Numbers below 10 are the catalog, the object streams and the cross-reference stream; leaving
    // them out keeps the comparison to the members and object 18.
    QMap<quint32, QByteArray> values;
    for (const QBPDFObjectPtr &object : document->allObjectsSorted(true, true))
        if (object->objectNumber() >= 10)
            values.insert(object->objectNumber(), object->directObject());
    const QMap<quint32, QByteArray> expected{{10, "100"}, {11, "110"}, {12, "120"}, {13, "130"},
                                             {14, "140"}, {16, "160"}, {17, "170"}, {18, "180"}};
    EXPECT_EQ(values, expected);
    EXPECT_EQ(log.lines().count(QStringLiteral("Expected stream data with length > 0.")), 1) << log.lines().join('\n').toStdString();
}

TEST(QBPDFTrailer, PNGPredictedCrossReferenceStreamDecodes)
{
    FileWriter file;
    file.object(1, "<< /Type /Catalog >>");
    file.object(2, "(two)");
    file.object(300, "(three hundred)");
    const qsizetype xref = file.xrefStream(301, {{1, 1, quint32(file.offsets[1]), 0}, {2, 1, quint32(file.offsets[2]), 0},
                                                 {300, 1, quint32(file.offsets[300]), 0}, {301, 1, quint32(file.bytes.size()), 0}},
                                           "/Size 302 /Root 1 0 R", true);
    const auto document = readChain(file.finish(xref));
    EXPECT_EQ(objectText(document, 300), "(three hundred)");
    // These are 1, 2, 300 and 301: the gap in the numbers adds no entries.
    EXPECT_EQ(qbpdf::documentDetail(*document).crossReferenceView().sortedEntries().size(), 4);
    // The section's own stream is listed, yet it reads as null, and W, which describes the
    // stream's layout, does not show up in the trailer dictionary.
    EXPECT_EQ(document->objectWithNumber(301, 0, true)->objectType(), QBPDFObjectTypeNull);
    EXPECT_TRUE(qbpdf::documentDetail(*document).trailer()->hasXRefStm());
    EXPECT_FALSE(qbpdf::documentDetail(*document).trailer()->trailerDictionary()->object(QStringLiteral("W")));
}

TEST(QBPDFTrailer, HybridFileFollowsXRefStm)
{
    FileWriter file;
    file.object(1, "<< /Type /Catalog >>");
    file.objectStream(2, {{4, "(only in the stream)"}});
    // Does not list the catalog, which comes from the classic table, while the table has no usable
    // entry for 4. The document needs both sections.
    const qsizetype stream = file.xrefStream(3, {{2, 1, quint32(file.offsets[2]), 0}, {4, 2, 2, 0}}, "/Size 5");
    // The classic table lists the compressed object as free, for readers without streams.
    const qsizetype xref = file.bytes.size();
    // One subsection covers 0 to 2 and another holds 4 alone. If its free entry won over the one
    // in the stream, the lookup below would find nothing.
    file.bytes += "xref\n0 3\n0000000000 65535 f \n" + QByteArray::number(file.offsets[1]).rightJustified(10, '0') + " 00000 n \n"
                  + QByteArray::number(file.offsets[2]).rightJustified(10, '0') + " 00000 n \n"
                  + "4 1\n0000000000 00001 f \ntrailer\n<< /Size 5 /Root 1 0 R /XRefStm " + QByteArray::number(stream) + " >>\n";
    const auto document = readChain(file.finish(xref));
    EXPECT_EQ(objectText(document, 4), "(only in the stream)");
    EXPECT_FALSE(qbpdf::documentDetail(*document).trailer()->trailerDictionary()->object(QStringLiteral("XRefStm")));
}

TEST(QBPDFTrailer, StartxrefAFewBytesOffIsRecovered)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    const QByteArray original = pdf.build();
    // Tries an offset that is too large and one that is too small. startxref() has to report the
    // corrected position, not the number in the file.
    for (qint64 delta : {3, -2}) {
        const auto document = readChain(PdfBuilder::shiftStartxref(original, delta));
        EXPECT_EQ(document->startxref(), quint64(pdf.startxref())) << delta;
        EXPECT_TRUE(objectText(document, 1).contains("/Catalog")) << delta;
    }
}

TEST(QBPDFTrailer, StreamLengthPastTheEndOfTheFileStillFindsTheData)
{
    FileWriter file;
    file.object(1, "<< /Type /Catalog >>");
    // The length reaches past the end of the file, so the data has to be delimited by the
    // endstream keyword. The line break before that keyword is not part of the data.
    file.object(2, "<< /Length 999999 >>\nstream\nthe data\nendstream");
    const auto document = readChain(file.finish(file.table({1, 2}, "/Size 3 /Root 1 0 R")));
    // Starts once the file is open, because the list below is compared exactly and should hold
    // only the lines from reading object 2.
    LogCapture capture;
    const auto stream = std::dynamic_pointer_cast<QBPDFObjectStream>(document->objectWithNumber(2, 0, true));
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->decodedData()->data(), "the data");
    EXPECT_EQ(capture.lines(), (QStringList{"Invalid stream length: 999999", "endstream expected but not found"}));
}

TEST(QBPDFTrailer, DamagedChainsFallBackToWalkingTheFile)
{
    LogCapture capture;
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(6, "(old)");
    pdf.startUpdate();
    pdf.set(6, "(new)");
    const QByteArray bytes = pdf.build();

    // The older table is gone: its Prev points at nothing readable.
    QByteArray broken = bytes;
    // The first match belongs to the oldest section, as updates are appended. The replacement has
    // the same length, so the other offsets in the file stay right.
    const qsizetype firstXref = broken.indexOf("xref\n");
    broken.replace(firstXref, 4, "xxxx");
    auto document = readChain(broken);
    EXPECT_TRUE(capture.contains("Encountered exception when processing cross reference table. Back off to walking objects."));
    // The walk meets both copies of 6, and the later one has to win.
    EXPECT_EQ(objectText(document, 6), "(new)");
    EXPECT_TRUE(objectText(document, 1).contains("/Catalog"));

    // A Prev naming its own section ends the chain.
    QByteArray loop = PdfBuilder::withPages(1).build();
    // 10 is the length of "startxref" with its line break, so self becomes the digits of the
    // offset.
    const qsizetype start = loop.lastIndexOf("startxref\n") + 10;
    const QByteArray self = loop.mid(start, loop.indexOf('\n', start) - start);
    // The trailer comes after the table, so the longer text does not move the section start that
    // startxref and Prev both name.
    loop.replace("<< /Size", "<< /Prev " + self + " /Size");
    // Without this, the message logged for the first file would satisfy the check for the second.
    capture.clear();
    document = readChain(loop);
    EXPECT_TRUE(capture.contains("Encountered exception when processing cross reference table. Back off to walking objects."));
    EXPECT_TRUE(objectText(document, 1).contains("/Catalog"));
}

TEST(QBPDFTrailer, MissingCrossReferenceDataRaises)
{
    struct Case
    {
        QByteArray bytes;
        QString reason;
    };
    // No startxref at all, an offset beyond the end of the file, and an offset inside it that
    // meets neither a table nor a stream. In the last one, 12 falls within the header of object 1,
    // which starts at 9.
    const Case cases[] = {
        {"%PDF-1.4\n1 0 obj 1 endobj\n%%EOF\n", "Document does not contain any cross reference table."},
        {"%PDF-1.4\nstartxref\n99999\n%%EOF\n", "Document has invalid cross reference table offset."},
        {"%PDF-1.4\n1 0 obj 1 endobj\nstartxref\n12\n%%EOF\n", "Document does not contain a valid cross reference table."},
    };
    for (const Case &c : cases) {
        auto document = QBPDFDocument::create();
        document->setDataRepresentation(std::make_shared<const QByteArray>(c.bytes));
        try {
            document->workTrailer();
            ADD_FAILURE() << c.bytes.constData();
        } catch (const qbpdf::FolvexParseFailure &failure) {
            EXPECT_EQ(failure.reason(), c.reason);
        }
    }
}

// Headers are checked in chunks of entries on several threads: across the chunks' borders every
// object is still found where its entry says, and an entry pointing at no header is left out.
TEST(QBPDFTrailer, ManyEntriesAreCheckedAgainstTheirHeaders)
{
    // The numbers looked up below lie at both ends and around 4096 and 8192.
    constexpr quint32 kObjects = 9000;
    constexpr quint32 kMisplaced = 4097;
    // The misplaced entry points into the long body of the object before it, where no "obj" is near.
    const QByteArray longBody = "[ 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 ]";
    FileWriter file;
    file.object(1, "<< /Type /Catalog >>");
    QList<FileWriter::Row> rows{{1, 1, quint32(file.offsets[1]), 0}};
    for (quint32 number = 2; number <= kObjects; ++number) {
        file.object(number, number == kMisplaced - 1 ? longBody : QByteArray::number(number * 10));
        // The header "4096 0 obj" and its line break take 11 bytes, so 20 bytes on is 9 bytes into
        // the array. Object 4097 is still written properly; only its entry is wrong.
        const qsizetype offset = number == kMisplaced ? file.offsets[kMisplaced - 1] + 20 : file.offsets[number];
        rows.append({number, 1, quint32(offset), 0});
    }
    // The cross-reference stream takes number 9001, which makes Size 9002.
    rows.append({kObjects + 1, 1, quint32(file.bytes.size()), 0});
    LogCapture log;
    const auto document = readChain(file.finish(file.xrefStream(kObjects + 1, rows, "/Size 9002 /Root 1 0 R")));
    for (quint32 number : {2u, 4095u, 4098u, 4099u, 8193u, kObjects})
        EXPECT_EQ(objectText(document, number), QByteArray::number(number * 10)) << number;
    // Object 4096 carries the long array in place of a number, so it is checked by its 20
    // elements.
    EXPECT_EQ(document->objectWithNumber(kMisplaced - 1, 0, true)->arrayValue().size(), 20);
    // Not found although its body is in the file: the bad entry is dropped, and the file is not
    // walked to recover the object.
    EXPECT_EQ(objectText(document, kMisplaced), "none");
    EXPECT_TRUE(log.contains(QStringLiteral("Could't find cross-referenced object [4097 0] at specified byte offset %1")
                                 .arg(file.offsets[kMisplaced - 1] + 20)));
}

// A classic table's headers are read on several threads too: objects across the chunks' borders
// are found, and a table whose entries miss their headers is rejected for the first of them in
// the table's order, whichever thread read it first.
TEST(QBPDFTrailer, ManyClassicEntriesAreCheckedAgainstTheirHeaders)
{
    constexpr quint32 kObjects = 9000;
    FileWriter file;
    file.object(1, "<< /Type /Catalog >>");
    QList<quint32> numbers{1};
    for (quint32 number = 2; number <= kObjects; ++number) {
        file.object(number, QByteArray::number(number * 10));
        numbers.append(number);
    }
    const QByteArray trailer = "/Size 9001 /Root 1 0 R";
    const auto document = readChain(file.finish(file.table(numbers, trailer)));
    for (quint32 number : {2u, 4095u, 4096u, 4097u, 8193u, kObjects})
        EXPECT_EQ(objectText(document, number), QByteArray::number(number * 10)) << number;

    // Both entries now point at the object before, where there is a well-formed header with
    // another number. A check that looked for just any header would accept them.
    file.offsets[8500] = file.offsets[8499];
    file.offsets[5000] = file.offsets[4999];
    const auto damaged = QBPDFDocument::create();
    // finish left bytes open, so the second table goes after the first and describes the same
    // objects; startxref names the new one.
    damaged->setDataRepresentation(std::make_shared<const QByteArray>(file.finish(file.table(numbers, trailer))));
    try {
        damaged->workTrailer();
        ADD_FAILURE() << "the damaged table was taken";
    } catch (const qbpdf::FolvexParseFailure &failure) {
        EXPECT_EQ(failure.reason(), QStringLiteral("Object 5000 0 is not at its cross-reference offset %1").arg(file.offsets[4999]));
    }
}
