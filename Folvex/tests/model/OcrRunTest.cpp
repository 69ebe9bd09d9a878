/*
 * Checks text recognition and form field detection from the helper's reply to the finished PDF,
 * with a fake helper steered through environment variables. Some tests run the folvexdoc tool on a
 * PDF in the test's folder, compare the lines it prints and read its output with pdftotext,
 * pdfinfo or qpdf, so they judge the saved file. Others open the document in this process, where
 * undo steps, page sizes and rebuilds of the bytes can be watched. Positions cross several frames:
 * the helper's image, the page as shown with y upwards, and pdftotext's boxes with y downwards.
 */
#include "ModelFixtures.h"

#include "model/commands/PageContentRun.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/ocr/DetectedFormFields.h"
#include "model/ocr/OcrRun.h"
#include "model/ocr/OcrTextLayer.h"
#include "model/page/RZPDFPage.h"
#include "services/ocr/SkewDetection.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButton.h>
#include <QBPDFKit/document/QBPDFDocDataRebuild.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetText.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One word on one line, so the number of times "Hello" is found in a PDF's text equals the number
// of recognised pages whose layer was written once.
const QByteArray kHelloXml = "<page><zones><textZone><ln l=\"1440\" t=\"1000\" r=\"2040\" b=\"2000\" baseLine=\"2000\" "
                             "fontSize=\"1152\"><wd l=\"1440\" r=\"2040\">Hello</wd></ln></textZone></zones></page>";

class OcrRunTest : public FolderTest
{
protected:
    void SetUp() override
    {
        // Skipping here keeps the test body from running, so a machine without these programs
        // reports a skip and not a failure.
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty() || QStandardPaths::findExecutable(u"qpdf"_s).isEmpty())
            GTEST_SKIP() << "pdftotext and qpdf are needed to read the recognised text";
    }

    // Runs folvexdoc ocr with the fake helper in `mode`, answering with kHelloXml.
    static ToolRun ocr(const char *mode, const QString &in, const QString &out, const QStringList &options)
    {
        // The options come last, after the input, output and helper. The mode is captured as a
        // bare pointer, so pass a literal or something else that outlives the call.
        return folvexdoc(QStringList{u"ocr"_s, in, u"-o"_s, out, u"--helper"_s, QStringLiteral(FAKE_OCR_HELPER_PATH)} + options,
                         [mode] {
                             qputenv("FAKE_OCR_HELPER_MODE", mode);
                             qputenv("FAKE_OCR_HELPER_XML", kHelloXml);
                         });
    }
    // The "-" makes pdftotext write to its standard output, which is what is returned; no text
    // file is left in the folder.
    static QString text(const QString &pdf) { return runProgram(u"pdftotext"_s, {pdf, u"-"_s}).out; }
};

// The page already holds TextField1, so the new text fields are numbered from 2, while the first
// check box gets 1. Lines are read from the top: the box at y 600 comes first, then the check box
// at x 100, then the input line at x 300 on the same line.
TEST(DetectedFormFields, BecomeNamedFieldsInReadingOrderAsOneUndoStep)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields({{ModelFixtures::textField("TextField1")}}));
    using Type = OcrFormField::Type;
    const QList<OcrFormField> found{
        {Type::inputLine, QRectF(300, 500, 200, 18)},
        // 2 points lower than the line beside it: the same line, so after it by x.
        {Type::checkBox, QRectF(100, 498, 10, 10)},
        {Type::inputLine, QRectF(100, 600, 200, 30)},
    };
    const auto fields = DetectedFormFields::add(*document, 0, found);
    ASSERT_EQ(fields.size(), 3);
    QStringList names;
    for (const auto &field : fields)
        names.append(field->fieldName().value_or(QString()));
    EXPECT_EQ(names, QStringList({u"TextField2"_s, u"Checkbox1"_s, u"TextField3"_s}));
    // The fields are looked at in reading order, not in the order of the found list: index 0 is
    // the 30 point high box, index 2 the 18 point one.
    const auto top = std::dynamic_pointer_cast<QBPDFAnnotationWidgetText>(fields[0]->pdfImprint());
    const auto low = std::dynamic_pointer_cast<QBPDFAnnotationWidgetText>(fields[2]->pdfImprint());
    ASSERT_TRUE(top && low);
    EXPECT_TRUE(top->multiline()) << "30 points is more than one and a half times 12";
    // 18 points is exactly one and a half times 12, so this holds the limit itself on the
    // single-line side.
    EXPECT_FALSE(low->multiline());
    const auto box = std::dynamic_pointer_cast<QBPDFAnnotationWidgetButton>(fields[1]->pdfImprint());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->exportValue(), u"TRUE"_s);
    // A check box is placed 1.8 points higher than it was found, 498 becoming 499.8; its x and its
    // size are kept.
    EXPECT_EQ(box->rect(), QRectF(100, 499.8, 10, 10));
    // The field that was there and the three new ones. A single undo must then take away all three
    // and leave the old one.
    EXPECT_EQ(document->pageAtIndex(0)->imprints()->size(), 4);
    document->undoManager().undo();
    EXPECT_EQ(document->pageAtIndex(0)->imprints()->size(), 1);
    EXPECT_TRUE(DetectedFormFields::add(*document, 3, found).isEmpty()) << "no such page";
}

// The fields land where the helper found them on the page as shown: a cropped or turned page is
// read as the engine shows it; a page the helper turned upright is turned back.
TEST(DetectedFormFields, LandWhereTheyWereFoundOnACroppedOrTurnedPage)
{
    // The turn is passed to add() as its last argument, and placed is the rectangle expected on
    // the page as shown, after the check box's lift of 1.8 points.
    struct Case
    {
        const char *page;
        qint64 turn;
        QRectF placed;
    };
    // The first two rows expect the same place although their boxes differ, since positions count
    // from the corner of the page as shown, not of the MediaBox. In the last row the lifted box
    // spans y 100 to 110 in the helper's frame, so its left edge is 612 - 110 = 502 and its bottom
    // edge is the old x, 100.
    const Case cases[] = {
        {"/MediaBox [0 0 612 792] /CropBox [50 60 562 752]", 0, QRectF(100, 100, 10, 10)},
        {"/MediaBox [0 0 612 792] /Rotate 90", 0, QRectF(100, 100, 10, 10)},
        // Read turned a quarter counter-clockwise: the helper's (x, y) is (612 - y, x) as shown.
        {"/MediaBox [0 0 612 792]", -90, QRectF(502, 100, 10, 10)},
    };
    for (const Case &c : cases) {
        const auto document = ModelFixtures::opened(ModelFixtures::onePage(c.page, "").build());
        // Found at 98.2, so that the lift of 1.8 gives a round 100 to compare with.
        const auto fields =
            DetectedFormFields::add(*document, 0, {{OcrFormField::Type::checkBox, QRectF(100, 98.2, 10, 10)}}, c.turn);
        ASSERT_EQ(fields.size(), 1) << c.page;
        const auto box = std::dynamic_pointer_cast<QBPDFAnnotationWidgetButton>(fields[0]->pdfImprint());
        ASSERT_TRUE(box) << c.page;
        EXPECT_NEAR(box->rect().x(), c.placed.x(), 0.01) << c.page;
        EXPECT_NEAR(box->rect().y(), c.placed.y(), 0.01) << c.page;
        EXPECT_NEAR(box->rect().width(), 10, 0.01) << c.page;
        EXPECT_NEAR(box->rect().height(), 10, 0.01) << c.page;
    }
}

// Guards against comparing a box with its neighbour instead of with the first box of its line. By
// neighbours the four would chain into one line, read 5, 10, 30, 50. Measured from the first box,
// 96 is 4 points below 100 and opens a new line, which 94 joins; each line is then ordered by x.
TEST(DetectedFormFields, BoxesSteppingDownGraduallyStillFormLinesFromTheirFirstBox)
{
    using Type = OcrFormField::Type;
    // Each box is 2 points below the one before: 100 and 98 make a line, 96 starts the next.
    QList<OcrFormField> items{
        {Type::checkBox, QRectF(50, 100, 10, 10)},
        {Type::checkBox, QRectF(10, 98, 10, 10)},
        {Type::checkBox, QRectF(30, 96, 10, 10)},
        {Type::checkBox, QRectF(5, 94, 10, 10)},
    };
    DetectedFormFields::sortIntoReadingOrder(items);
    QList<double> xs;
    for (const OcrFormField &item : items)
        xs.append(item.rect.x());
    EXPECT_EQ(xs, QList<double>({10, 50, 5, 30}));
}

// From three processors up, two are left free: 4 give 2 workers, and 16 would give 14 but stop at
// 8. One or two processors are used in full, so 2 give 2 while 3 give 1. There are never more
// workers than pages, and no pages means no workers.
TEST(OcrRunWorkers, AreTheProcessorsLessTwoBoundedByPagesAndEight)
{
    struct Case
    {
        int processors;
        qsizetype pages;
        int workers;
    };
    for (const Case &c : {Case{1, 10, 1}, Case{2, 10, 2}, Case{3, 10, 1}, Case{4, 10, 2}, Case{16, 10, 8}, Case{16, 3, 3},
                          Case{64, 100, 8}, Case{8, 0, 0}})
        EXPECT_EQ(OcrRun::workerCount(c.processors, c.pages), c.workers) << c.processors << " " << c.pages;
}

TEST_F(OcrRunTest, RecognisedPagesCarryInvisibleTextOnceEvenWhenRecognisedAgain)
{
    const QString in = file(u"in.pdf"_s, ModelFixtures::pages(3));
    const QString out = path(u"out.pdf"_s);
    const ToolRun run = ocr("reply", in, out, {u"--workers"_s, u"2"_s});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    // The lines are expected in page order although two workers share the pages. Result 0 is a
    // recognised page, and runs counts how often the helper was started for it.
    EXPECT_EQ(run.out, u"page 1 result 0 runs 1\npage 2 result 0 runs 1\npage 3 result 0 runs 1\noutcome completed 0\n"_s);
    EXPECT_EQ(text(out).count(u"Hello"_s), 3);
    EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, out}).status, 0);

    // The first run's output is the second run's input, so its pages already carry a layer. If
    // that were kept, each page would hold the word twice and the count would be 6.
    const QString again = path(u"again.pdf"_s);
    ASSERT_EQ(ocr("reply", out, again, {}).status, 0);
    EXPECT_EQ(text(again).count(u"Hello"_s), 3);
    // The second run replaced each page's layer rather than adding one.
    EXPECT_EQ(folvexdoc({u"ocr-layer"_s, again}).out, u"layer 1 1\nlayer 2 1\nlayer 3 1\n"_s);
}

// The helper's quarter turn and skew straighten the page in its undo step, the recognised words
// kept on the words of the scan; with the preference off the page stays as it is and the layer
// follows it (the words read turned).
TEST_F(OcrRunTest, PagesAreTurnedAndLevelledAsTheHelperMeasuredUnlessThePreferenceIsOff)
{
    // Rotation and slope are what the fake helper reports, kept as text because they go into the
    // environment. The remaining fields describe the saved page: its size as pdfinfo prints it,
    // whether the word stands on its side, and the angle its content was turned by.
    struct Case
    {
        const char *name;
        const char *rotation;
        const char *slope;
        bool straighten;
        const char *pageSize;
        bool wordTurned;
        double levelledBy; // degrees the content turned by
    };
    // The upright row must stay first, because its word position is the reference for the others.
    // A quarter turn swaps the page's sides; a skew leaves the size alone and moves only the
    // content. A slope of 0.05 is too small to act on, so that row expects the upright position.
    const Case cases[] = {
        {"upright", "1", "0", true, "612 x 792", false, 0},
        {"turned clockwise", "4", "0", true, "792 x 612", false, 0},
        {"turned counter-clockwise", "2", "0", true, "792 x 612", false, 0},
        {"skewed", "1", "2", true, "612 x 792", false, 2},
        {"turned clockwise and skewed", "4", "2", true, "792 x 612", false, 2},
        {"skewed below the helper's precision", "1", "0.05", true, "612 x 792", false, 0},
        {"turned, preference off", "4", "0", false, "612 x 792", true, 0},
    };
    const QString in = file(u"in.pdf"_s, ModelFixtures::pages(1));
    const QRegularExpression word(uR"re(xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">Hello<)re"_s);
    QRectF upright;
    for (const Case &c : cases) {
        // A settings folder for each case keeps the preference of whoever runs the tests, and that
        // of the case before, out of the result. Only the row with the preference off writes the
        // key; the others rely on its default being on.
        QTemporaryDir config;
        QDir(config.path()).mkpath(u"Folvex"_s);
        QFile settings(config.filePath(u"Folvex/Folvex.conf"_s));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(c.straighten ? "[General]\n" : "[General]\nocrDeskewAutomatically=false\n");
        // Closed before the tool starts, since buffered text would not yet be in the file it
        // reads.
        settings.close();
        const QString out = path(u"out.pdf"_s);
        const QByteArray home = config.path().toUtf8();
        const ToolRun run = folvexdoc({u"ocr"_s, in, u"-o"_s, out, u"--helper"_s, QStringLiteral(FAKE_OCR_HELPER_PATH)},
                                      [&c, home] {
                                          qputenv("XDG_CONFIG_HOME", home);
                                          qputenv("FAKE_OCR_HELPER_MODE", "reply");
                                          qputenv("FAKE_OCR_HELPER_XML", kHelloXml);
                                          qputenv("FAKE_OCR_HELPER_ROTATION", c.rotation);
                                          qputenv("FAKE_OCR_HELPER_SLOPE", c.slope);
                                      });
        ASSERT_EQ(run.status, 0) << c.name << qPrintable(run.err);
        EXPECT_TRUE(runProgram(u"pdfinfo"_s, {out}).out.contains(u"Page size:       "_s + QLatin1StringView(c.pageSize)))
            << c.name;
        EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, out}).status, 0) << c.name;
        const QRegularExpressionMatch found = word.match(runProgram(u"pdftotext"_s, {u"-bbox"_s, out, u"-"_s}).out);
        ASSERT_TRUE(found.hasMatch()) << c.name;
        const QRectF box(QPointF(found.captured(1).toDouble(), found.captured(2).toDouble()),
                         QPointF(found.captured(3).toDouble(), found.captured(4).toDouble()));
        // A word of five letters lies wider than it is high, so a box higher than wide means the
        // text runs up or down the page.
        EXPECT_EQ(box.height() > box.width(), c.wordTurned) << c.name;
        // Turned, the word is where the helper read it on the page turned upright; levelled, it
        // moved with the content, turned by the skew about the page's middle.
        if (upright.isNull())
            upright = box;
        QPointF expected = upright.center();
        if (c.levelledBy != 0) {
            const QStringList size = QString::fromLatin1(c.pageSize).split(u" x "_s);
            const double width = size.first().toDouble(), height = size.last().toDouble();
            // Qt applies the leftmost factor first: the page's middle is moved to the origin, the
            // turn is made there, and the middle is moved back. On a 792 x 612 page the point
            // (396, 306) therefore stays where it is.
            const QTransform levelling = QTransform::fromTranslate(-width / 2, -height / 2)
                * QTransform().rotate(c.levelledBy) * QTransform::fromTranslate(width / 2, height / 2);
            // pdftotext measures y from the top, while the content is turned in the PDF's frame
            // with y upwards. Without flipping y before and after, the expected word would move
            // the opposite way.
            const QPointF user = levelling.map(QPointF(expected.x(), height - expected.y()));
            expected = QPointF(user.x(), height - user.y());
        }
        // Left turned, the word goes back from the frame the helper read (the page turned a
        // quarter counter-clockwise) onto the page as shown.
        if (c.wordTurned)
            expected = QPointF(612 - upright.center().y(), upright.center().x());
        // The box comes from font measures and rounded output, so the centres are compared with
        // 1.5 points to spare.
        EXPECT_NEAR(box.center().x(), expected.x(), 1.5) << c.name;
        EXPECT_NEAR(box.center().y(), expected.y(), 1.5) << c.name;
        // Each case writes to the same path; removing the file stops a later case from passing on
        // an earlier one's output.
        QFile::remove(out);
    }
}

// Turning, levelling and the text layer are one undo step: undo gives the page back as it was.
// The document's bytes are rebuilt once for the page, not again for its turn.
TEST_F(OcrRunTest, AStraightenedPageComesBackWholeWithOneUndo)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    qputenv("FAKE_OCR_HELPER_MODE", "reply");
    qputenv("FAKE_OCR_HELPER_XML", kHelloXml);
    qputenv("FAKE_OCR_HELPER_ROTATION", "4");
    qputenv("FAKE_OCR_HELPER_SLOPE", "1.5");
    OcrRun run(document, {0});
    run.setHelperProgram(QStringLiteral(FAKE_OCR_HELPER_PATH));
    run.setStraightenPages(true);
    // Taken before the run starts, so that only rewrites caused by the run are counted.
    const int rewrites = document->pdfDocument()->wholeFileRewrites();
    QEventLoop loop;
    QObject::connect(&run, &OcrRun::finished, &loop, &QEventLoop::quit);
    run.start();
    // The run may end within start(); finished would then have been sent before the loop began,
    // and the loop would wait for good.
    if (!run.hasEnded())
        loop.exec();
    // The variables were set in this process, so they would reach the tests that follow. They are
    // cleared ahead of the first ASSERT, which leaves the function when it fails.
    for (const char *name : {"FAKE_OCR_HELPER_MODE", "FAKE_OCR_HELPER_XML", "FAKE_OCR_HELPER_ROTATION", "FAKE_OCR_HELPER_SLOPE"})
        qunsetenv(name);
    ASSERT_TRUE(run.succeeded());
    EXPECT_EQ(document->pdfDocument()->wholeFileRewrites(), rewrites + 1);
    const auto page = document->pageAtIndex(0);
    EXPECT_EQ(page->bounds().size(), QSizeF(792, 612));
    EXPECT_EQ(OcrTextLayer::layerCount(*page), 1);
    document->undoManager().undo();
    // The page is fetched again after the undo, so the checks look at the page the document holds
    // now.
    const auto restored = document->pageAtIndex(0);
    EXPECT_EQ(restored->bounds().size(), QSizeF(612, 792));
    EXPECT_EQ(OcrTextLayer::layerCount(*restored), 0);
    // With nothing left to undo, the turn, the levelling and the layer cannot have been separate
    // steps.
    EXPECT_FALSE(document->undoManager().canUndo());
}

// A page turned upright in a run leaves the rebuild of the document's bytes to a pool thread:
// the page view's request reads the bytes as they are meanwhile; once the rebuild is taken the
// page is reported changed again and drawn from bytes that show it turned, rebuilt once.
TEST_F(OcrRunTest, AStraightenedPagesBytesAreRebuiltOffTheMainThreadAndThePageReportedAgain)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    const auto engine = document->pdfDocument();
    const int rewrites = engine->wholeFileRewrites();
    int reports = 0;
    QObject::connect(document.get(), &RZPDFDocument::pagesChanged, document.get(), [&reports] { ++reports; });
    // Stands in for recognition with only its turning part: a quarter turn of 90 degrees and no
    // skew. No helper process is needed.
    PageContentRun run(document, {0}, u"Recognize Text"_s, [&document](RZPDFPage &, qsizetype index) {
        return SkewDetection::straighten(*document, index, 90, 0);
    });
    run.runToEnd();
    ASSERT_FALSE(run.error());
    // Reports made during the run are set aside here; the wait below needs one that comes after
    // it.
    const int reportsAtEnd = reports;
    QBPDFUpdateDocDataUnlessRebuildingAhead(*engine);
    // Waiting this way keeps events running, which the main thread needs to take over the finished
    // rebuild. The wait gives up after 5 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports > reportsAtEnd; }, 5000));
    // Counted before dataRepresentation() is asked for, so the one rewrite is known to have
    // happened by the time the page was reported.
    EXPECT_EQ(engine->wholeFileRewrites(), rewrites + 1);
    // The bytes are opened as a fresh document, which shows what they contain and not what the
    // changed page object says. After the undo the same is done again, and the bytes must show the
    // old size.
    EXPECT_EQ(ModelFixtures::opened(*engine->dataRepresentation())->pageAtIndex(0)->bounds().size(), QSizeF(792, 612));
    document->undoManager().undo();
    EXPECT_EQ(ModelFixtures::opened(*engine->dataRepresentation())->pageAtIndex(0)->bounds().size(), QSizeF(612, 792));
}

// Pages are numbered from 1 on the command line and in the output. Each step starts from a saved
// file: page 2 is cleared first, then the rest of that result, so the second removal names only
// pages 1 and 3.
TEST_F(OcrRunTest, TheLayerIsRemovedFromAPageOrTheDocumentAsOneUndoableStep)
{
    const QString in = file(u"in.pdf"_s, ModelFixtures::pages(3));
    const QString recognised = path(u"recognised.pdf"_s);
    ASSERT_EQ(ocr("reply", in, recognised, {}).status, 0);
    const QString onePage = path(u"one.pdf"_s);
    const ToolRun page = folvexdoc({u"ocr-layer"_s, recognised, u"--remove"_s, u"--page"_s, u"2"_s, u"-o"_s, onePage});
    ASSERT_EQ(page.status, 0) << qPrintable(page.err);
    EXPECT_EQ(page.out, u"removed 2\n"_s);
    EXPECT_EQ(text(onePage).count(u"Hello"_s), 2);
    EXPECT_EQ(folvexdoc({u"ocr-layer"_s, onePage}).out, u"layer 1 1\nlayer 3 1\n"_s);

    // Pages without a layer are passed over; nothing of the recognised text is left.
    const QString none = path(u"none.pdf"_s);
    const ToolRun all = folvexdoc({u"ocr-layer"_s, onePage, u"--remove"_s, u"--all"_s, u"-o"_s, none});
    ASSERT_EQ(all.status, 0) << qPrintable(all.err);
    EXPECT_EQ(all.out, u"removed 1\nremoved 3\n"_s);
    EXPECT_EQ(text(none).count(u"Hello"_s), 0);
    EXPECT_EQ(folvexdoc({u"ocr-layer"_s, none}).out, QString());
    EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, none}).status, 0);

    // The removal is undone before the file is written, so a single undo must bring back the
    // layers of all three pages.
    const QString undone = path(u"undone.pdf"_s);
    ASSERT_EQ(folvexdoc({u"ocr-layer"_s, recognised, u"--remove"_s, u"--all"_s, u"-o"_s, undone, u"--undo"_s}).status, 0);
    EXPECT_EQ(text(undone).count(u"Hello"_s), 3);
    EXPECT_EQ(folvexdoc({u"ocr-layer"_s, undone}).out, u"layer 1 1\nlayer 2 1\nlayer 3 1\n"_s);

    // Removing needs a page or --all, and page 9 doesn't exist among three; both calls must end
    // with an error status.
    EXPECT_NE(folvexdoc({u"ocr-layer"_s, recognised, u"--remove"_s, u"-o"_s, undone}).status, 0);
    EXPECT_NE(folvexdoc({u"ocr-layer"_s, recognised, u"--remove"_s, u"--page"_s, u"9"_s, u"-o"_s, undone}).status, 0);
}

// The number of pages done depends on timing, so a range is checked: at least the one that set off
// the cancel, and at most two more, one for each worker. The text must agree with the number
// reported. A cancelled run that has pages to keep still counts as completed, ends with status 0
// and writes its file.
TEST_F(OcrRunTest, ACancelledRunKeepsThePagesAlreadyRecognised)
{
    const QString in = file(u"in.pdf"_s, ModelFixtures::pages(6));
    const QString out = path(u"out.pdf"_s);
    const ToolRun run = ocr("reply", in, out, {u"--workers"_s, u"2"_s, u"--cancel-after"_s, u"1"_s});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    const qsizetype recognised = run.out.count(u"result 0"_s);
    EXPECT_GE(recognised, 1);
    EXPECT_LE(recognised, 3);
    EXPECT_TRUE(run.out.endsWith(u"outcome completed 0\n"_s)) << qPrintable(run.out);
    EXPECT_EQ(text(out).count(u"Hello"_s), recognised);
}

// Each page has its own three tries, so the first page's failures don't use up the second's. With
// every page failed the status is 1 and no output file appears.
TEST_F(OcrRunTest, AHelperThatEndsAtOnceIsTriedThreeTimesAndNothingIsWritten)
{
    const QString in = file(u"in.pdf"_s, ModelFixtures::pages(2));
    const QString out = path(u"out.pdf"_s);
    const ToolRun run = ocr("die", in, out, {});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, u"page 1 result -1 runs 3\npage 2 result -1 runs 3\noutcome failed 2\n"_s);
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace

TEST_F(OcrRunTest, FoundInputLinesAndCheckBoxesBecomeFieldsOfTheSavedForm)
{
    const QString in = file(u"in.pdf"_s, ModelFixtures::pages(1));
    const QString out = path(u"out.pdf"_s);
    // The helper's units are 20 to a point: the check box, 200 units wide, becomes 10 points. Both
    // items end at b 2200, so they share a line and the check box, further left, comes first.
    const QByteArray form = R"(<doc><page><zones><zone><formZone><checkBox l="2000" t="2000" r="2200" b="2200"/>)"
                            R"(<inputLine l="2400" t="1800" r="6400" b="2200"/></formZone></zone></zones></page></doc>)";
    const ToolRun run =
        folvexdoc({u"ocr"_s, in, u"-o"_s, out, u"--helper"_s, QStringLiteral(FAKE_OCR_HELPER_PATH), u"--fields"_s}, [form] {
            qputenv("FAKE_OCR_HELPER_MODE", "reply");
            qputenv("FAKE_OCR_HELPER_XML", form);
            qputenv("FAKE_OCR_HELPER_ROTATION", "2");
        });
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    // The fake helper reports the page turned a quarter (rotation 2): its image is 612 points
    // high. The fields go back onto the page as shown, where the helper's (x, y) is (612 - y, x).
    EXPECT_EQ(run.out, u"page 1 result 0 runs 1\nfield Checkbox1 checkBox 98.20 100.00 10.00 10.00\n"
                       u"field TextField1 text 90.00 120.00 20.00 200.00\noutcome completed 1\n"_s);
    EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, out}).status, 0);
    // Asking for the acroform key alone shows that the fields are registered in the document's
    // form, and not just drawn on the page.
    const QString json = runProgram(u"qpdf"_s, {u"--json"_s, u"--json-key=acroform"_s, out}).out;
    EXPECT_TRUE(json.contains(u"\"fullname\": \"Checkbox1\""_s) && json.contains(u"\"fullname\": \"TextField1\""_s));
}
