/*
 * Tests how the replies of an OCR helper become zones, rotation and skew, and how table zones turn
 * the words of a page into tab-separated text. The first tests feed JSON or framed bytes straight
 * to the parsers and set zones by hand. The later ones start a fake helper process that plays back
 * a recorded file, then run the event loop until the page's callback has arrived on the main
 * thread. The last test runs the command-line tool on the same kind of reply.
 */
#include "ModelFixtures.h"
#include "ToolProcess.h"

#include "model/document/RZPDFDocument.h"
#include "services/ocr/OCRServiceFraming.h"
#include "services/ocr/RZPDFPageOCR.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QThread>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QVariant json(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).toVariant();
}

// Six words in two rows of three at x 72, 172, 272 and baselines 700 and 680.
QByteArray gridPage()
{
    QByteArray content;
    const QList<QByteArray> words{"A1", "B1", "C1", "A2", "B2", "C2"};
    for (int index = 0; index < words.size(); ++index) {
        // The index gives column and row: index 4 is column 1 of row 1, so B2 starts at x 172 on
        // baseline 680.
        content += "BT /F1 12 Tf " + QByteArray::number(72 + 100 * (index % 3)) + ' ' + QByteArray::number(700 - 20 * (index / 3))
                   + " Td (" + words.at(index) + ") Tj ET\n";
    }
    PdfBuilder pdf = ModelFixtures::onePage("/MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >>", content);
    pdf.set(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return pdf.build();
}

// Cells of 100 × 20 round the words, row by row from the top; `skip` leaves cells out.
OCRZone gridTable(const QList<int> &skip = {})
{
    // The zone spans x 50 to 380 and y 660 to 730, which leaves a margin round the cells where a
    // selection hits the table but no cell.
    OCRZone zone{QRectF(50, 660, 330, 70), OCRZoneType::table, {}};
    for (int index = 0; index < 6; ++index) {
        // Each cell starts 10 left of its word and 6 below the baseline: index 4 gives (162, 674),
        // and B2 at (172, 680) lies inside. The rows touch at y 694 without overlapping.
        if (!skip.contains(index))
            zone.tableCells.append(QRectF(62 + 100 * (index % 3), 694 - 20 * (index / 3), 100, 20));
    }
    return zone;
}

// Processes events until `done` holds or the time passed.
bool waitFor(const std::function<bool()> &done, qint64 milliseconds = 5000)
{
    // The helper's answers are delivered through the event loop of this thread, so sleeping here
    // would keep them from arriving. A test that expects nothing to happen spends the whole time
    // limit.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so that a condition met during the last round of events still counts.
    return done();
}

// The arguments choose what the fake does: the path of a recorded reply first, then switches such
// as --record or --silent.
RZPDFTavrelWrapper fakeService(const QStringList &arguments)
{
    return RZPDFTavrelWrapper({QStringLiteral(FAKE_OCR_SERVICE_PATH), arguments}, std::chrono::seconds(10));
}

QImage pageImage()
{
    QImage image(60, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

TEST(OCRZone, RepliesMapTypesAndLeaveOutBadEntries)
{
    const QList<OCRZone> zones = OCRZone::zonesFromReply(json(R"([
        {"Type": 1, "Rect": [1, 2, 3, 4], "Cells": ["{{1, 2}, {3, 4}}", "{{5,6},{7,8}}"]},
        {"Type": 7, "Rect": [0, 0, 10, 10, 99], "Cells": []},
        {"Type": 9, "Rect": [0, 0, 1, 1], "Cells": ["not a rectangle", "{{0, 0}, {2, 2}}"]},
        {"Type": 4, "Rect": [0, 0, 1, 1], "Cells": []},
        {"Type": 1, "Rect": [0, 0, 1], "Cells": []},
        {"Type": 1, "Rect": "0 0 1 1", "Cells": []},
        {"Type": 1, "Rect": [0, 0, 1, 1]},
        {"Type": 1.5, "Rect": [0, 0, 1, 1], "Cells": []},
        {"Type": 0, "Rect": [0, 0, 1, 1], "Cells": [3]},
        "no zone"
    ])"));
    // The first four entries survive. Type 4 is accepted as other, and the fifth number of a Rect
    // is ignored. A Rect that is short or a string, missing Cells, a fractional Type, a cell that
    // is no string and an entry that is no object each drop the whole entry.
    ASSERT_EQ(zones.size(), 4);
    EXPECT_EQ(zones.at(0), (OCRZone{QRectF(1, 2, 3, 4), OCRZoneType::table, {QRectF(1, 2, 3, 4), QRectF(5, 6, 7, 8)}}));
    EXPECT_EQ(zones.at(1), (OCRZone{QRectF(0, 0, 10, 10), OCRZoneType::leftText, {}}));
    EXPECT_EQ(zones.at(2).type, OCRZoneType::other);
    // A cell string that does not parse is left out alone, unlike a cell of the wrong JSON type,
    // which costs the zone.
    EXPECT_EQ(zones.at(2).tableCells, QList<QRectF>{QRectF(0, 0, 2, 2)});
    EXPECT_EQ(zones.at(3).type, OCRZoneType::other);

    const QList<std::pair<quint32, OCRZoneType>> types{{0, OCRZoneType::flow},     {1, OCRZoneType::table},
                                                       {2, OCRZoneType::graphic},  {3, OCRZoneType::other},
                                                       {6, OCRZoneType::vertText}, {7, OCRZoneType::leftText},
                                                       {8, OCRZoneType::rightText}, {9, OCRZoneType::other}};
    for (const auto &[number, type] : types)
        EXPECT_EQ(OCRZone::typeForServiceNumber(number), type) << number;
}

TEST(OCRServiceFraming, FramesArriveInPiecesAndOversizedOnesAreRefused)
{
    const QByteArray stream = OCRServiceFraming::frame("first") + OCRServiceFraming::frame("") + OCRServiceFraming::frame("third");
    OCRServiceFraming::Reader reader;
    QList<QByteArray> frames;
    // One byte at a time is the hardest split: every length and every payload arrives broken up,
    // and the reader has to hold the rest back until a frame is complete.
    for (const char byte : stream) {
        reader.append(QByteArrayView(&byte, 1));
        // An empty frame comes out as an optional holding an empty array, which still counts as
        // true, so it is kept as a frame and not taken for "nothing yet".
        while (const std::optional<QByteArray> frame = reader.next())
            frames.append(*frame);
    }
    EXPECT_EQ(frames, (QList<QByteArray>{"first", "", "third"}));

    // The limit is 4 bytes and the first payload has 5. The failure lasts: the frame "1" behind it
    // would fit, yet it is not handed out, because the reader does not go on after a refused
    // frame.
    OCRServiceFraming::Reader limited(4);
    limited.append(OCRServiceFraming::frame("12345") + OCRServiceFraming::frame("1"));
    EXPECT_EQ(limited.next(), std::nullopt);
    EXPECT_TRUE(limited.failed());
    EXPECT_EQ(limited.next(), std::nullopt);
}

TEST(OCRZone, RotationAndSkewKeepOnlyValuesOfTheirKind)
{
    const auto detected = [](const QByteArray &text) { return OCRRotationAndSkew::fromReply(json(text).toMap()); };
    EXPECT_EQ(detected(R"({"skew": -1.25, "rotation": 3})").skew, -1.25);
    EXPECT_EQ(detected(R"({"skew": -1.25, "rotation": 3})").rotation, 3u);
    // A rotation has to be a whole number that fits 32 unsigned bits: 2.5 and -1 are refused, and
    // so is 4294967296, which is one more than the largest value, 4294967295. A refused value
    // reads as absent, not as 0.
    EXPECT_EQ(detected(R"({"rotation": 2.5})").rotation, std::nullopt);
    EXPECT_EQ(detected(R"({"rotation": 2.5})").skew, std::nullopt);
    EXPECT_EQ(detected(R"({"rotation": 4294967296})").rotation, std::nullopt);
    EXPECT_EQ(detected(R"({"rotation": -1, "skew": "2"})").rotation, std::nullopt);
    EXPECT_EQ(detected(R"({"rotation": 4294967295})").rotation, 4294967295u);
}

TEST(RZPDFPageOCR, TableZonesAreFoundInReplyOrder)
{
    const auto document = ModelFixtures::opened(gridPage());
    const auto ocr = RZPDFPageOCR::forPage(document->pageAtIndex(0), fakeService({}));
    EXPECT_FALSE(ocr->containsTableZones());
    const OCRZone flow{QRectF(0, 0, 612, 792), OCRZoneType::flow, {}};
    const OCRZone first{QRectF(0, 0, 400, 400), OCRZoneType::table, {}};
    const OCRZone second{QRectF(0, 0, 300, 300), OCRZoneType::table, {}};
    ocr->setOcrZones({flow, first, second});
    EXPECT_TRUE(ocr->containsTableZones());
    EXPECT_EQ(ocr->tableZones(), (QList<OCRZone>{first, second}));
    // Both tables contain this rectangle, and the earlier one in the reply wins although the other
    // is smaller. The flow zone comes before both but is no table.
    EXPECT_EQ(ocr->tableZone(QRectF(10, 10, 20, 20)), first);
    // The rectangle reaches x 510, past the 400 of the wider table. Overlapping is not enough; a
    // table has to contain the whole selection.
    EXPECT_EQ(ocr->tableZone(QRectF(10, 10, 500, 20)), std::nullopt);
}

TEST(RZPDFPageOCR, TableTextIsTabSeparatedRows)
{
    const auto document = ModelFixtures::opened(gridPage());
    const auto ocr = RZPDFPageOCR::forPage(document->pageAtIndex(0), fakeService({}));
    // Covers x 60 to 370 and y 670 to 720: inside the zone, and round all six cells.
    const QRectF selection(60, 670, 310, 50);
    ocr->setOcrZones({gridTable()});
    EXPECT_EQ(ocr->tableText(selection), u"A1\tB1\tC1\r\nA2\tB2\tC2\r\n"_s);
    // A row with fewer cells is filled with tabs to the widest row.
    ocr->setOcrZones({gridTable({4, 5})});
    // Cells 4 and 5 are B2 and C2. The widest row has three cells, so A2 is followed by two tabs.
    EXPECT_EQ(ocr->tableText(selection), u"A1\tB1\tC1\r\nA2\t\t\r\n"_s);
    // No cell under the selection: one empty row.
    EXPECT_EQ(ocr->tableText(QRectF(52, 662, 5, 5)), u"\r\n"_s);
    // Outside every table: nothing, and the clipboard stays as it was.
    QGuiApplication::clipboard()->setText(u"before"_s);
    EXPECT_FALSE(ocr->copyTableText(QRectF(0, 0, 10, 10)));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"before"_s);

    ocr->setOcrZones({gridTable()});
    ASSERT_TRUE(ocr->copyTableText(selection));
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->text(), u"A1\tB1\tC1\r\nA2\tB2\tC2\r\n"_s);
    // The same text is offered under two formats, so a program that asks for tab-separated values
    // gets the table and others get plain text.
    EXPECT_EQ(copied->data(u"text/tab-separated-values"_s), "A1\tB1\tC1\r\nA2\tB2\tC2\r\n");
}

class OCRService : public FolderTest
{
};

// Follows one request from the image to the changed zones, then does the same for rotation and
// skew. The counter needs no lock, because the callback runs on this thread while waitFor
// processes events.
TEST_F(OCRService, ZoneRepliesAreSwappedInOnTheMainThread)
{
    const QString reply = file(u"zones.json"_s, R"([{"Type": 1, "Rect": [50, 660, 330, 70], "Cells": []}])");
    const QString record = path(u"request.txt"_s);
    const auto document = ModelFixtures::opened(gridPage());
    const auto ocr = RZPDFPageOCR::forPage(document->pageAtIndex(0), fakeService({reply, u"--record"_s, record}));
    int changes = 0;
    ocr->setZonesChanged([&changes] {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        ++changes;
    });
    ocr->processZones(pageImage());
    ASSERT_TRUE(waitFor([&] { return changes == 1; }));
    EXPECT_TRUE(ocr->containsTableZones());
    QFile sent(record);
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    // The fake writes down what it was sent: the request as one line of JSON, then the width and
    // height of the image, which are the 60 and 80 of pageImage().
    EXPECT_EQ(sent.readAll(), "{\"request\":\"processZonesForImage\"}\n60 80\n");

    bool completed = false;
    const QString detection = file(u"skew.json"_s, R"({"skew": 0.5, "rotation": 2})");
    const auto skewed = RZPDFPageOCR::forPage(document->pageAtIndex(0), fakeService({detection}));
    // The flag is set only for a page that is not null, so a callback without one lets the wait
    // run out and fails the test.
    skewed->detectRotationAndSkew(pageImage(), [&](const std::shared_ptr<RZPDFPage> &page) { completed = page != nullptr; });
    ASSERT_TRUE(waitFor([&] { return completed; }));
    EXPECT_EQ(skewed->skew(), 0.5);
    EXPECT_EQ(skewed->rotation(), 2u);
}

TEST_F(OCRService, AHelperThatFailsNeverAnswers)
{
    const QString reply = file(u"zones.json"_s, R"([{"Type": 1, "Rect": [0, 0, 1, 1], "Cells": []}])");
    const auto document = ModelFixtures::opened(gridPage());
    // Each run starts with a zone in place, so the test can tell "nothing happened" from "replaced
    // by an empty list". The first two runs name a valid reply, which would show as a change if it
    // were taken over.
    for (const QStringList &arguments : {QStringList{reply, u"--silent"_s}, QStringList{reply, u"--garbage"_s},
                                         QStringList{path(u"missing.json"_s)}}) {
        const auto ocr = RZPDFPageOCR::forPage(document->pageAtIndex(0), fakeService(arguments));
        const OCRZone kept{QRectF(1, 1, 1, 1), OCRZoneType::flow, {}};
        ocr->setOcrZones({kept});
        bool changed = false;
        ocr->setZonesChanged([&changed] { changed = true; });
        ocr->processZones(pageImage());
        // The condition is meant to stay false, so each run takes the full 700 milliseconds.
        EXPECT_FALSE(waitFor([&] { return changed; }, 700)) << arguments.join(u' ').toStdString();
        EXPECT_EQ(ocr->ocrZones(), QList<OCRZone>{kept});
    }
    // A helper that is no program at all.
    const auto missing = RZPDFPageOCR::forPage(document->pageAtIndex(0),
                                               RZPDFTavrelWrapper({path(u"no-such-helper"_s), {}}, std::chrono::seconds(5)));
    bool changed = false;
    missing->setZonesChanged([&changed] { changed = true; });
    missing->processZones(pageImage());
    EXPECT_FALSE(waitFor([&] { return changed; }, 700));
}

TEST_F(OCRService, FolvexdocListsTheZonesOfARecordedReply)
{
    const QString pdf = file(u"grid.pdf"_s, gridPage());
    const QString reply = file(u"zones.json"_s,
                               R"([{"Type": 1, "Rect": [50, 660, 330, 70], "Cells": ["{{62, 694}, {100, 20}}", "{{162, 694}, {100, 20}}"]},
                                   {"Type": 7, "Rect": [0, 0, 10.5, 10], "Cells": []},
                                   {"Type": 9, "Rect": [1, 2], "Cells": []}])");
    const ToolRun run = folvexdoc({u"zones"_s, pdf, u"--page"_s, u"1"_s, u"--reply"_s, reply});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // One line for each zone: type, then x, y, width and height with two decimals, then the number
    // of cells. The third entry has a Rect of two numbers and is left out without failing the run.
    EXPECT_EQ(run.out, u"table 50.00 660.00 330.00 70.00 2\nleftText 0.00 0.00 10.50 10.00 0\n"_s);
    // The document has one page, so asking for page 2 fails with status 1. Leaving out --reply
    // gives status 2 instead.
    EXPECT_EQ(folvexdoc({u"zones"_s, pdf, u"--page"_s, u"2"_s, u"--reply"_s, reply}).status, 1);
    EXPECT_EQ(folvexdoc({u"zones"_s, pdf, u"--page"_s, u"1"_s}).status, 2);
}
