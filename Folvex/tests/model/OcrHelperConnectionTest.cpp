/*
 * Tests the connection that starts an OCR helper process, hands it a page image and reads back
 * lines, form fields, turns or a converted document. Some tests run the real helper on drawn pages
 * and are skipped where Tesseract's data is not installed. Others run a fake helper whose
 * behaviour is set through environment variables, to cover failures, progress, cancelling and
 * quitting. A shared count of slots limits how many helpers run at once, and many tests check that
 * the slot comes back however the exchange ended. The last tests cover compressing scans and the
 * command-line tool.
 */
#include "ModelFixtures.h"

#include "model/document/RZPDFDocument.h"
#include "render/RZPDFImager.h"
#include "services/ocr/OcrHelperConnection.h"
#include "services/ocr/OcrHelperSlots.h"
#include "services/ocr/RZPDFTavrelWrapper.h"
#include "model/page/RZPDFPage.h"
#include "services/ocr/RZProgressExtensions.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <future>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the panel that follows a recognition: it notes down what it is told and answers
// the cancel question from a field. A test sets that field before recognize() and reads the others
// after it has returned.
struct RecordingOwner : RZProgressExtensions
{
    QList<float> progress;
    bool cancelled = false;
    int launches = 0;
    QStringList failures;
    void setProgress(float percent, int) override { progress.append(percent); }
    void setConvertProgress(float, int) override { }
    bool isCancelled() override { return cancelled; }
    void launchedOCRProcess(qint64, int) override { ++launches; }
    void ocrLaunchFailed(int code, const QString &description, const QString &) override
    {
        // Code and description are joined into one string, so a test can compare the whole list of
        // failures at once.
        failures.append(QString::number(code) + u' ' + description);
    }
};

// Sets an environment variable for the fake helpers started while it lives.
class Environment
{
public:
    // The variable belongs to the whole process and a helper inherits it when it starts, so the
    // object has to exist before recognize() or convertDocument() is called. Only the pointer to
    // the name is kept, which is why callers pass literals. The destructor removes the variable
    // and does not bring back an earlier value.
    Environment(const char *name, const QByteArray &value) : m_name(name) { qputenv(name, value); }
    ~Environment() { qunsetenv(m_name); }

private:
    const char *m_name;
};

bool hasEnglishTraineddata()
{
    return ModelFixtures::hasTesseractData(u"eng"_s);
}

// The page of a one-page PDF drawn at 300 dots per inch, as a scan of it would be.
QImage scanOf(const QByteArray &pdf)
{
    const auto document = ModelFixtures::opened(pdf)->pdfDocument();
    // A PDF point is 1/72 inch, so the scale is 300 / 72 pixels for a point: a page of 612 x 792
    // points becomes 2550 x 3300 pixels.
    QImage scan = RZPDFImager::imagerForDocument(document)->uprightImage(*document->pageAtIndex(0), 300.0 / 72);
    // QImage stores its resolution in dots per metre: 300 / 0.0254 is 11811. It goes with the
    // pixels, and without it their size in inches would be unknown.
    scan.setDotsPerMeterX(11811);
    scan.setDotsPerMeterY(11811);
    return scan;
}

TEST(OcrHelperConnection, TheHelperReadsTheWordsOfAScannedPageAndPlacesTheirLinesOnIt)
{
    if (!hasEnglishTraineddata())
        GTEST_SKIP() << "Tesseract's English traineddata is not installed";
    OcrHelperConnection connection(QStringLiteral(FOLVEX_OCR_PATH));
    connection.setBitmap(scanOf(ModelFixtures::helveticaPage("BT /F1 28 Tf 72 600 Td (Folvex reads scanned pages) Tj ET "
                                                             "BT /F1 28 Tf 72 500 Td (Quick brown foxes jump) Tj ET")));
    // The frame is the whole page in points, and the rectangles of the lines are expected in these
    // coordinates, with y rising upwards.
    connection.setFrame(QRectF(0, 0, 612, 792));
    RecordingOwner owner;
    connection.setOCRPanelDoc(&owner);
    ASSERT_EQ(connection.recognize(), OcrHelperConnection::kReplied);
    EXPECT_EQ(connection.ocrResult(), 0);
    // 1 is the answer for a page that already stands upright.
    EXPECT_EQ(connection.autoRotation(), 1);
    EXPECT_EQ(owner.launches, 1);
    QStringList texts;
    for (const OcrTextLine &line : connection.collectStringsAndRects()) {
        texts.append(line.text);
        EXPECT_TRUE(QRectF(0, 0, 612, 792).contains(line.rect)) << line.text.toStdString();
    }
    // Stops the test here if a line was missed or split, since the indexes below would otherwise
    // reach past the list.
    ASSERT_EQ(texts.size(), 2) << texts.join(u'|').toStdString();
    EXPECT_EQ(texts[0], u"Folvex reads scanned pages"_s);
    EXPECT_EQ(texts[1], u"Quick brown foxes jump"_s);
    // The first line starts at x 72; its origin lies a descent below the drawn baseline (y 600).
    const QRectF first = connection.collectStringsAndRects().first().rect;
    EXPECT_NEAR(first.x(), 72, 3);
    EXPECT_GT(first.y(), 588);
    EXPECT_LT(first.y(), 600);
}

// The turn the helper answers is the one that makes the page upright (SkewDetection's
// rotationAngleFromRotation: 2 is -90 degrees, 4 is 90, counter-clockwise positive), and its
// slope the turn that levels the lines; the lines are read from the page turned upright.
TEST(OcrHelperConnection, TheHelperAnswersTheTurnsThatStraightenAPage)
{
    if (!hasEnglishTraineddata() || !ModelFixtures::hasTesseractData(u"osd"_s))
        GTEST_SKIP() << "Tesseract's English and orientation traineddata are not installed";
    struct Case
    {
        const char *name;
        // Written as the six numbers of a PDF matrix a b c d e f, where x' = ax + cy + e and y' =
        // bx + dy + f. With "0 -1 1 0 0 792" the point (72, 600) moves to (600, 720); the 792
        // brings the turned content back onto the page.
        QByteArray turn; // the content's turn on the page
        qint64 rotation;
        double slope;
    };
    // A matrix "cos sin -sin cos" turns counter-clockwise, so the lines rise to the right by 2
    // degrees. The expected slope is -2 because the helper answers the turn that undoes the rise,
    // not the rise itself.
    const double sin2 = std::sin(2 * M_PI / 180), cos2 = std::cos(2 * M_PI / 180);
    const Case cases[] = {
        {"upright", "1 0 0 1 0 0", 1, 0},
        {"turned clockwise", "0 -1 1 0 0 792", 4, 0},
        {"turned counter-clockwise", "0 1 -1 0 612 0", 2, 0},
        {"risen by 2 degrees", QByteArray::number(cos2) + ' ' + QByteArray::number(sin2) + ' ' + QByteArray::number(-sin2)
                                   + ' ' + QByteArray::number(cos2) + " 0 0",
         1, -2},
    };
    for (const Case &c : cases) {
        OcrHelperConnection connection(QStringLiteral(FOLVEX_OCR_PATH));
        connection.setBitmap(scanOf(ModelFixtures::linesOfText(c.turn)));
        connection.setFrame(QRectF(0, 0, 612, 792));
        ASSERT_EQ(connection.recognize(), OcrHelperConnection::kReplied) << c.name;
        EXPECT_EQ(connection.autoRotation(), c.rotation) << c.name;
        EXPECT_NEAR(connection.autoDeskewRotation(), c.slope, 0.3) << c.name;
        const QList<OcrTextLine> read = connection.collectStringsAndRects();
        ASSERT_FALSE(read.isEmpty()) << c.name;
        // The words can be read only if the helper has applied the turn before reading, so this
        // checks more than the reported numbers do.
        EXPECT_TRUE(read.first().text.startsWith(u"The quick brown fox"_s)) << c.name << ": " << read.first().text.toStdString();
    }
}

TEST(OcrHelperConnection, TheHelperFindsInputLinesAndCheckBoxesCheckBoxesFirst)
{
    if (!hasEnglishTraineddata())
        GTEST_SKIP() << "Tesseract's English traineddata is not installed";
    OcrHelperConnection connection(QStringLiteral(FOLVEX_OCR_PATH));
    // Draws three lines and then two squares, so the check boxes coming first in the result is the
    // connection's or the helper's order and not that of the drawing.
    connection.setBitmap(scanOf(ModelFixtures::helveticaPage("0 0 0 RG 1.5 w 100 700 m 400 700 l S 100 650 m 400 650 l S "
                                                             "100 600 m 300 600 l S 100 500 14 14 re S 200 500 14 14 re S")));
    // Has to be set before recognize(), which sends the request.
    connection.setDetectFormFields(true);
    ASSERT_EQ(connection.recognize(), OcrHelperConnection::kReplied);
    const QList<OcrFormField> fields = connection.collectFormFields();
    ASSERT_EQ(fields.size(), 5);
    for (int index = 0; index < 5; ++index)
        EXPECT_EQ(fields[index].type, index < 2 ? OcrFormField::Type::checkBox : OcrFormField::Type::inputLine);
    // A square of 14 points drawn with a stroke of 1.5 measures 15.5 from outer edge to outer
    // edge.
    EXPECT_NEAR(fields[0].rect.width(), 15.5, 1.5);
    // Index 2 is the first field after the two check boxes: the topmost line, at y 700.
    EXPECT_NEAR(fields[2].rect.y(), 700, 2.5);
    EXPECT_NEAR(fields[2].rect.width(), 301.5, 2);
}

TEST(OcrHelperConnection, AReplyIsReadWithItsRotationSlopeAndLines)
{
    const Environment mode("FAKE_OCR_HELPER_MODE", "reply");
    // Positions count 20 to a point, from the top left: l 1440 is 72 points and the baseline 2000
    // is 100 points down.
    const Environment xml("FAKE_OCR_HELPER_XML", "<page><zones><textZone><ln l=\"1440\" t=\"1000\" r=\"3440\" b=\"2000\" "
                                                 "baseLine=\"2000\" fontSize=\"1152\"><wd l=\"1440\" r=\"3440\">Hi</wd>"
                                                 "</ln></textZone></zones></page>");
    const Environment rotation("FAKE_OCR_HELPER_ROTATION", "2");
    const Environment slope("FAKE_OCR_HELPER_SLOPE", "1.5");
    OcrHelperSlots helperSlots(1);
    OcrHelperConnection connection(QStringLiteral(FAKE_OCR_HELPER_PATH), helperSlots);
    QImage bitmap(612, 792, QImage::Format_Grayscale8);
    bitmap.fill(255);
    // 2835 dots per metre is 72 dots per inch, so one pixel is one point and the image measures
    // 612 x 792 points.
    bitmap.setDotsPerMeterX(2835);
    bitmap.setDotsPerMeterY(2835);
    connection.setBitmap(bitmap);
    ASSERT_EQ(connection.recognize(), OcrHelperConnection::kReplied);
    EXPECT_EQ(connection.autoRotation(), 2);
    EXPECT_DOUBLE_EQ(connection.autoDeskewRotation(), 1.5);
    ASSERT_EQ(connection.collectStringsAndRects().size(), 1);
    // Turned a quarter, the image is read as 792 x 612 points: the baseline at 612 - 100.
    const OcrTextLine line = connection.collectStringsAndRects().first();
    EXPECT_EQ(line.text, u"Hi"_s);
    // The origin of a line lies a little below its baseline at 512, by the descent of the font,
    // which is taken to be less than 6 points here.
    EXPECT_GT(line.rect.y(), 506);
    EXPECT_LT(line.rect.y(), 512);
    // Only one slot exists, so a connection that kept it would leave 0 here.
    EXPECT_EQ(helperSlots.available(), 1);
}

TEST(OcrHelperConnection, AHelperThatBreaksTheExchangeEndsWithItsSlotFreed)
{
    struct Case
    {
        const char *mode;
        int result;
    };
    // All four count as a failed exchange, since the helper did start. kNoReply is kept for other
    // endings, such as a helper that cannot start or a cancel.
    for (const Case &c : {Case{"die", OcrHelperConnection::kExchangeFailed}, Case{"garbage", OcrHelperConnection::kExchangeFailed},
                          Case{"oversized", OcrHelperConnection::kExchangeFailed}, Case{"silent", OcrHelperConnection::kExchangeFailed}}) {
        const Environment mode("FAKE_OCR_HELPER_MODE", c.mode);
        OcrHelperSlots helperSlots(1);
        OcrHelperConnection connection(QStringLiteral(FAKE_OCR_HELPER_PATH), helperSlots);
        // Keeps the silent helper from holding up the test: the wait for it ends after one second.
        connection.setTimeout(std::chrono::seconds(1));
        EXPECT_EQ(connection.recognize(), c.result) << c.mode;
        EXPECT_EQ(helperSlots.available(), 1) << c.mode;
    }
}

TEST(OcrHelperConnection, AHelperThatCannotStartIsReportedOncePerAction)
{
    // The report is limited for each action and not for each connection, so the limit is shared
    // between connections. Starting a new action here makes the first failure below count as a new
    // one.
    OcrHelperConnection::beginOCRAction();
    RecordingOwner owner;
    OcrHelperSlots helperSlots(1);
    // Two connections fail one after the other with the same owner. Both return kNoReply, but the
    // owner hears of it once.
    for (int run = 0; run < 2; ++run) {
        OcrHelperConnection connection(u"/nonexistent/folvex-ocr"_s, helperSlots);
        connection.setOCRPanelDoc(&owner);
        EXPECT_EQ(connection.recognize(), OcrHelperConnection::kNoReply);
    }
    EXPECT_EQ(owner.failures, QStringList{u"-43 Unable to Launch OCR Process"_s});
    EXPECT_EQ(helperSlots.available(), 1);
}

TEST(OcrHelperConnection, OnlyRisingProgressIsPassedOnAndEveryQuestionGetsTheCancelFlag)
{
    const Environment mode("FAKE_OCR_HELPER_MODE", "progress");
    OcrHelperSlots helperSlots(1);
    OcrHelperConnection connection(QStringLiteral(FAKE_OCR_HELPER_PATH), helperSlots);
    RecordingOwner owner;
    // The flag only becomes the answer to the helper's questions. It does not break off the
    // exchange by itself, so recognize() still returns kReplied.
    owner.cancelled = true;
    connection.setOCRPanelDoc(&owner);
    ASSERT_EQ(connection.recognize(), OcrHelperConnection::kReplied);
    EXPECT_EQ(owner.progress, QList<float>{55});
    EXPECT_EQ(connection.ocrResult(), 3) << "each of the three questions was answered: cancelled";
}

TEST(OcrHelperConnection, TheQuitMessageIsSentOnce)
{
    QTemporaryDir folder;
    const Environment mode("FAKE_OCR_HELPER_MODE", "reply");
    const Environment log("FAKE_OCR_HELPER_LOG", folder.filePath(u"log"_s).toUtf8());
    OcrHelperSlots helperSlots(1);
    {
        // The block destroys the connection before the log is read, so a second quit message sent
        // by the destructor would show up as well.
        OcrHelperConnection connection(QStringLiteral(FAKE_OCR_HELPER_PATH), helperSlots);
        connection.recognize();
        // The second call has nothing left to send and still reports success.
        EXPECT_TRUE(connection.stop());
        EXPECT_TRUE(connection.stop());
    }
    QFile file(folder.filePath(u"log"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "answer 0\nrecognise 0\nquit 0\n");
}

TEST(OcrHelperConnection, CancelEndsAWaitingExchangeAtOnce)
{
    const Environment mode("FAKE_OCR_HELPER_MODE", "silent");
    OcrHelperSlots helperSlots(1);
    OcrHelperConnection connection(QStringLiteral(FAKE_OCR_HELPER_PATH), helperSlots);
    // recognize() blocks until the exchange ends, so it runs on a thread of its own. The future is
    // declared after the connection and is destroyed first; its destructor waits for that thread,
    // which therefore cannot outlive the connection it uses.
    std::future<int> result = std::async(std::launch::async, [&] { return connection.recognize(); });
    // Gives the helper time to start and the exchange time to reach its wait, so that the cancel
    // meets a waiting connection.
    QThread::msleep(500);
    OcrHelperConnection::killAllOCRConnections();
    // No reply: the cancel ended the wait; the helper's silence would have ended it as a failed exchange.
    EXPECT_EQ(result.get(), OcrHelperConnection::kNoReply);
    EXPECT_EQ(helperSlots.available(), 1);
}

TEST(OcrHelperConnection, AConversionReadsOnlyAResultInsideItsJobFolder)
{
    OcrHelperSlots helperSlots(1);
    // The name is both the fake's mode and the label in failure messages. The slots are shared by
    // all conversions of this test, so one that kept its slot would hold up the next.
    for (const auto &[name, result, data] : {std::tuple{"inside", OcrHelperConnection::kReplied, QByteArray("converted")},
                                             std::tuple{"outside", OcrHelperConnection::kNoReply, QByteArray("untouched")}}) {
        const Environment mode("FAKE_OCR_HELPER_MODE", name);
        OcrHelperConnection connection(QStringLiteral(FAKE_OCR_HELPER_PATH), helperSlots);
        // Filled beforehand to show that a refused result leaves the caller's array as it was,
        // instead of emptying it.
        QByteArray converted("untouched");
        EXPECT_EQ(connection.convertDocument("%PDF-1.7", 1, u"Converters.Text.DOCX"_s, {}, &converted), result) << name;
        EXPECT_EQ(converted, data) << name;
    }
    OcrHelperConnection connection(QStringLiteral(FAKE_OCR_HELPER_PATH), helperSlots);
    // With an empty format name and no array to fill, the call ends with kNoReply.
    EXPECT_EQ(connection.convertDocument("%PDF-1.7", 1, QString(), {}, nullptr), OcrHelperConnection::kNoReply);
    EXPECT_EQ(helperSlots.available(), 1);
}

// Helpers run side by side, so each recognises on one thread; a limit the user set is kept.
TEST(OcrHelperConnection, HelpersRecogniseOnOneThreadUnlessTheUserSetALimit)
{
    // qgetenv gives a null array for a variable that is not set and an empty one for a variable
    // set to nothing. The isNull() check below therefore restores either state exactly.
    const QByteArray before = qgetenv("OMP_THREAD_LIMIT");
    qunsetenv("OMP_THREAD_LIMIT");
    EXPECT_EQ(OcrHelperConnection::helperEnvironment().value(u"OMP_THREAD_LIMIT"_s), u"1"_s);
    qputenv("OMP_THREAD_LIMIT", "3");
    EXPECT_EQ(OcrHelperConnection::helperEnvironment().value(u"OMP_THREAD_LIMIT"_s), u"3"_s);
    if (before.isNull())
        qunsetenv("OMP_THREAD_LIMIT");
    else
        qputenv("OMP_THREAD_LIMIT", before);
}

TEST(OcrHelperConnection, ConnectionsAreNamedAfterTheProcessAndARisingNumber)
{
    // Only the names are looked at and neither connection is asked to recognise, so the path need
    // not lead to a program. The declarators are constructed from left to right, which makes the
    // second number one higher.
    OcrHelperConnection first(u"unused"_s), second(u"unused"_s);
    const QStringList a = first.connectionName().split(u'.'), b = second.connectionName().split(u'.');
    ASSERT_EQ(a.size(), 3);
    EXPECT_EQ(a[0], u"Folvex"_s);
    EXPECT_EQ(a[1].toLongLong(), QCoreApplication::applicationPid());
    EXPECT_EQ(b[2].toInt(), a[2].toInt() + 1);
}

TEST(OcrHelperSlots, TheLimitLeavesTwoProcessorsFreeAndASlotWaitsUntilOneIsGivenBack)
{
    // From three processors on, two stay free: 3 gives 1, 4 gives 2 and 8 gives 6. For 1 and 2 the
    // subtraction would leave nothing, so their own count is used and at least one helper can run.
    for (const auto &[processors, limit] : {std::pair{1, 1}, {2, 2}, {3, 1}, {4, 2}, {8, 6}})
        EXPECT_EQ(OcrHelperSlots::limitFor(processors), limit) << processors;
    OcrHelperSlots helperSlots(1);
    // An empty function means that the wait cannot be cancelled. This call takes the only slot, so
    // those below have to wait.
    ASSERT_TRUE(helperSlots.acquire({}));
    EXPECT_FALSE(helperSlots.acquire([] { return true; })) << "a cancelled wait gives up";
    std::future<bool> waiting = std::async(std::launch::async, [&] { return helperSlots.acquire({}); });
    QThread::msleep(200);
    // Asks without waiting: after 200 milliseconds the other thread must still be held up, as
    // nothing has been released.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    helperSlots.release();
    EXPECT_TRUE(waiting.get());
}

TEST(OcrHelperConnection, ConversionLanguagesGetTheirNumbers)
{
    // Covers a plain code, one with white space round it, one that already has a number, an
    // unknown one and one with a high number.
    const QVariantList entries{QVariantMap{{u"languageCode"_s, u"LANG_ENG"_s}}, QVariantMap{{u"languageCode"_s, u" LANG_FRE\n"_s}},
                               QVariantMap{{u"languageCode"_s, u"LANG_GER"_s}, {u"languageEnum"_s, 7}},
                               QVariantMap{{u"languageCode"_s, u"LANG_XXX"_s}}, QVariantMap{{u"languageCode"_s, u"LANG_ARB"_s}}};
    const QVariantList filled = OcrHelperConnection::conversionLanguagesWithEnums(entries);
    ASSERT_EQ(filled.size(), 5);
    EXPECT_EQ(filled[0].toMap().value(u"languageEnum"_s), 0);
    EXPECT_EQ(filled[1].toMap().value(u"languageEnum"_s), 2);
    // A number already present wins over the one that belongs to the code.
    EXPECT_EQ(filled[2].toMap().value(u"languageEnum"_s), 7);
    // 0 is a valid number, that of LANG_ENG, so an unknown code is marked by the missing key and
    // not by 0.
    EXPECT_FALSE(filled[3].toMap().contains(u"languageEnum"_s));
    EXPECT_EQ(filled[4].toMap().value(u"languageEnum"_s), 123);
    EXPECT_EQ(OcrHelperConnection::languageEnum(u"LANG_WEL"_s), 113);
    EXPECT_EQ(OcrHelperConnection::languageEnum(u"LANG_SIZE"_s), 124);
}

} // namespace

namespace {

// Dark text on a coloured 300-dpi scan: the compressed page looks like the scan, with no grey
// shadow of the text left in the picture under its marks.
TEST(OcrServiceMrc, TheTextLeavesNoShadowAroundItsMarks)
{
    if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    QImage scan(1200, 600, QImage::Format_RGB32);
    scan.fill(QColor(200, 230, 250));
    scan.setDotsPerMeterX(11811);
    scan.setDotsPerMeterY(11811);
    {
        // The painter has to be finished before the image is saved, so it lives in a block of its
        // own.
        QPainter painter(&scan);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font = painter.font();
        font.setPixelSize(40);
        painter.setFont(font);
        painter.setPen(QColor(20, 20, 40));
        // The baselines run from 50 to 50 + 55 * 9 = 545, so all ten lines lie within the height
        // of 600.
        for (int line = 0; line < 10; ++line)
            painter.drawText(30, 50 + 55 * line, u"The quick brown fox jumps over the lazy dog"_s);
    }
    QTemporaryDir folder;
    ASSERT_TRUE(scan.save(folder.filePath(u"scan.png"_s)));
    ASSERT_EQ(runProgram(QStringLiteral(FOLVEXDOC_PATH), {u"ocr-service"_s, u"mrc"_s, folder.filePath(u"scan.png"_s),
                                                          u"--level"_s, u"2"_s, u"-o"_s, folder.filePath(u"mrc.pdf"_s)})
                  .status,
              0);
    // Drawn at the resolution of the scan, the page should have the same number of pixels. With
    // -singlefile the output is named drawn.png, without a page number.
    ASSERT_EQ(runProgram(u"pdftoppm"_s, {u"-r"_s, u"300"_s, u"-singlefile"_s, u"-png"_s, folder.filePath(u"mrc.pdf"_s),
                                        folder.filePath(u"drawn"_s)})
                  .status,
              0);
    const QImage drawn = QImage(folder.filePath(u"drawn.png"_s)).convertToFormat(QImage::Format_RGB32);
    // The loop reads both images at the same coordinates, so a different size has to end the test
    // first.
    ASSERT_EQ(drawn.size(), scan.size());
    qsizetype close = 0;
    for (int y = 0; y < scan.height(); ++y)
        for (int x = 0; x < scan.width(); ++x) {
            const QRgb a = scan.pixel(x, y);
            const QRgb b = drawn.pixel(x, y);
            // A pixel counts as close when its worst channel is off by at most 25. A shadow of
            // (170, 200, 220) on the background (200, 230, 250) is off by 30 and does not count.
            close += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))})
                     <= 25;
        }
    // Of 720000 pixels, 684000 have to be close. The rest allows for the edges of the letters,
    // which do not come back exactly.
    EXPECT_GE(double(close) / double(scan.width() * scan.height()), 0.95);
}

TEST(OcrServiceMrc, AScanBecomesOnePageOfItsSizeAndTheReplyComesOnTheMainThread)
{
    QImage scan(600, 300, QImage::Format_RGB32);
    scan.fill(QColor(200, 230, 250));
    scan.setDotsPerMeterX(11811);
    scan.setDotsPerMeterY(11811);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"scan.png"_s);
    ASSERT_TRUE(scan.save(path));
    // One case that works and two that do not: a helper that cannot start, and level 0 with the
    // real helper.
    for (const auto &[level, program] : {std::pair{2, QStringLiteral(FOLVEX_OCR_PATH)}, {2, u"/nonexistent/folvex-ocr"_s}, {0, QStringLiteral(FOLVEX_OCR_PATH)}}) {
        const RZPDFTavrelWrapper wrapper({program, {u"--service"_s}}, std::chrono::seconds(60));
        // The optional tells "no answer yet" from an answer with an empty URL, which is how a
        // failure is reported.
        std::optional<QUrl> answer;
        bool onMainThread = false;
        wrapper.convertToMRCWithURL(QUrl::fromLocalFile(path), level, [&](const QUrl &url) {
            answer = url;
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        });
        QElapsedTimer timer;
        timer.start();
        while (!answer && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // An answer is required in the failing cases too, so a caller is not left waiting.
        ASSERT_TRUE(answer) << level;
        EXPECT_TRUE(onMainThread);
        const bool works = level == 2 && program == QStringLiteral(FOLVEX_OCR_PATH);
        EXPECT_EQ(answer->isEmpty(), !works) << level;
        if (!works)
            continue;
        QFile pdf(answer->toLocalFile());
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const auto document = ModelFixtures::opened(pdf.readAll());
        ASSERT_EQ(document->pageCount(), 1);
        // 600 x 300 pixels at 300 dots per inch are 2 x 1 inches, which is 144 x 72 points.
        EXPECT_EQ(document->pageAtIndex(0)->bounds().size(), QSizeF(144, 72));
        // The test deletes the result itself. QFile closes an open file before removing it.
        pdf.remove();
    }
}

} // namespace

namespace {

TEST(FolvexdocOcr, LanguagesFollowTheLocaleAndAHelperThatQuitsGivesNoReply)
{
    QTemporaryDir config;
    const QByteArray configPath = config.path().toUtf8();
    // Points the tool at an empty settings folder, so that languages chosen earlier by the user of
    // this machine cannot change the result.
    const auto freshConfig = [&configPath] { setenv("XDG_CONFIG_HOME", configPath.constData(), 1); };
    const ToolRun languages = folvexdoc({u"ocr-languages"_s, u"--locale"_s, u"fr"_s}, freshConfig);
    ASSERT_EQ(languages.status, 0) << languages.err.toStdString();
    const QStringList lines = languages.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 16);
    // The locale fr switches on French and no other language. Its number 2 is the one that
    // LANG_FRE gets in the conversion test above.
    EXPECT_EQ(lines.filter(u" on"_s), QStringList{u"2 French on"_s});
    EXPECT_EQ(lines.last(), u"sent -"_s);

    QTemporaryDir folder;
    const QString pdf = folder.filePath(u"page.pdf"_s);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ModelFixtures::pages(1));
    // Closing writes out what is still buffered; the tool, a separate process, has to find the
    // whole PDF.
    file.close();
    // /bin/true starts without trouble and exits at once without a word, so this is a lost helper
    // and not a failed launch. The tool must end with status 1 and print no partial result.
    const ToolRun quits = folvexdoc({u"ocr-page"_s, pdf, u"--page"_s, u"1"_s, u"--helper"_s, u"/bin/true"_s}, freshConfig);
    EXPECT_EQ(quits.status, 1);
    EXPECT_TRUE(quits.out.isEmpty());
}

} // namespace
