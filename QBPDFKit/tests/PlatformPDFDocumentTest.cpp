#include "platform/FileRendererBytes.h"
#include "platform/PlatformPDFDocument.h"
#include "platform/PlatformPDFPage.h"
#include "platform/PlatformRenderer.h"
#include "support/FileBytes.h"
#include "support/LogCapture.h"
#include "support/PdfBuilder.h"
#include "support/RepeatedFieldKids.h"
#include "support/ToolRun.h"

#include <QDateTime>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <link.h>
#include <memory>
#include <string>
#include <thread>

namespace {

// The default test page (612 x 792) fills the rectangle x 72..272, y 72..172 (PDF space) black
// and shows a line of text at y 600; in a 72 dpi image with y down that is rows 620..720.
constexpr QPoint insideRectangle(170, 670);
constexpr QPoint blankPaper(450, 300);
const QRect textArea(72, 160, 120, 40);

bool isDark(const QImage &image, QPoint point)
{
    return qGray(image.pixel(point)) < 64;
}

bool isWhite(const QImage &image, QPoint point)
{
    return qGray(image.pixel(point)) > 240;
}

bool hasDarkPixel(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (isDark(image, {x, y}))
                return true;
    return false;
}

QImage drawnThroughPainter(const qbpdf::PlatformPDFPage &page)
{
    QImage image(page.mediaBox().size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    EXPECT_TRUE(page.draw(painter));
    return image;
}

// `key` is qpdf's key length and options, e.g. {"256"} or {"128", "--use-aes=y"}.
std::optional<QByteArray> encrypted(const QByteArray &pdf, const QString &userPassword, const QStringList &key)
{
    auto run = runTool(QStringLiteral("qpdf"),
                       QStringList{QStringLiteral("--encrypt"), userPassword, QStringLiteral("owner")} + key
                           + QStringList{QStringLiteral("--"), QStringLiteral("{in}"), QStringLiteral("{out}")},
                       pdf);
    if (!run)
        return std::nullopt;
    EXPECT_EQ(run->exitCode, 0) << run->output.constData();
    return run->outputFile;
}

// One of the renderer library's own process-wide colour profiles, found by its symbol in the
// loaded library; null when the library or the symbol is not there.
const std::shared_ptr<void> *rendererLibraryProfile(const char *symbol)
{
    std::string library;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *found) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/libpoppler.so.") == std::string::npos)
                return 0;
            *static_cast<std::string *>(found) = name;
            return 1;
        },
        &library);
    void *handle = library.empty() ? nullptr : dlopen(library.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    // The renderer keeps the library loaded: the profile stays where it is.
    const auto *profile = static_cast<const std::shared_ptr<void> *>(dlsym(handle, symbol));
    dlclose(handle);
    return profile;
}

} // namespace

TEST(PlatformPDFDocument, PageCountAndMediaBoxes)
{
    PdfBuilder pdf = PdfBuilder::withPages({{612, 792}, {792, 612}, {200, 300}});
    pdf.set(8, "<< /Type /Page /Parent 2 0 R /MediaBox [10 20 210 320] /Rotate 90 >>");
    auto document = qbpdf::PlatformPDFDocument::fromData(pdf.build());
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->isEncrypted());
    EXPECT_FALSE(document->isLocked());
    ASSERT_EQ(document->pageCount(), 3);
    EXPECT_EQ(document->page(1)->mediaBox(), QRectF(0, 0, 612, 792));
    EXPECT_EQ(document->page(2)->mediaBox(), QRectF(0, 0, 792, 612));
    EXPECT_EQ(document->page(3)->mediaBox(), QRectF(0, 0, 300, 200)); // drawn turned by its rotation
    EXPECT_EQ(document->page(3)->number(), 3);
    for (int outOfRange : {-1, 0, 4})
        EXPECT_FALSE(document->page(outOfRange)) << outOfRange;
}

TEST(PlatformPDFDocument, RejectsBytesThatAreNotPDFWithoutLogging)
{
    LogCapture log;
    for (const QByteArray &bytes : {QByteArray(), QByteArray("hello, world"), QByteArray("%PDF-1.7\n")})
        EXPECT_FALSE(qbpdf::PlatformPDFDocument::fromData(bytes)) << bytes.constData();
    EXPECT_EQ(log.lines(), QStringList());
}

TEST(PlatformPDFDocument, ImageAndPainterDrawingShowTheContent)
{
    auto page = qbpdf::PlatformPDFDocument::fromData(PdfBuilder::withPages(1).build())->page(1);
    ASSERT_TRUE(page);
    for (const QImage &image : {page->image(72), drawnThroughPainter(*page)}) {
        ASSERT_EQ(image.size(), QSize(612, 792));
        EXPECT_TRUE(isDark(image, insideRectangle));
        EXPECT_TRUE(isWhite(image, blankPaper));
        EXPECT_TRUE(hasDarkPixel(image, textArea));
    }
    EXPECT_EQ(page->image(144).size(), QSize(1224, 1584));
}

TEST(PlatformPDFDocument, OversizedOrInvalidImagesAreRefused)
{
    auto page = qbpdf::PlatformPDFDocument::fromData(PdfBuilder::withPages({{14400, 14400}}).build())->page(1);
    ASSERT_TRUE(page);
    for (double dotsPerInch : {1000.0, 0.0, -72.0, qQNaN()})
        EXPECT_TRUE(page->image(dotsPerInch).isNull()) << dotsPerInch;
    EXPECT_EQ(page->image(7.2).size(), QSize(1440, 1440));
}

TEST(PlatformPDFDocument, AnnotationsAreNotDrawn)
{
    // A square annotation with a black appearance over the blank part of the page.
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents 5 0 R /Annots [6 0 R] >>");
    pdf.set(6, "<< /Type /Annot /Subtype /Square /Rect [400 442 500 542] /C [0 0 0] /AP << /N 7 0 R >> >>");
    pdf.setStream(7, "/Type /XObject /Subtype /Form /BBox [0 0 100 100]", "0 g 0 0 100 100 re f");
    auto page = qbpdf::PlatformPDFDocument::fromData(pdf.build())->page(1);
    ASSERT_TRUE(page);
    for (const QImage &image : {page->image(72), drawnThroughPainter(*page)}) {
        EXPECT_TRUE(isWhite(image, blankPaper));
        EXPECT_TRUE(isDark(image, insideRectangle));
    }
}

TEST(PlatformPDFDocument, EncryptedDocumentsOpenOnlyWithTheirPassword)
{
    // AES-256 passwords are UTF-8; AES-128 (and RC4) ones are single-byte, so a non-ASCII
    // password must reach the renderer in that form.
    const QString aes256 = QStringLiteral("256");
    const QStringList aes128{QStringLiteral("128"), QStringLiteral("--use-aes=y")};
    for (auto [password, key] : {std::pair{QStringLiteral("user"), QStringList{aes256}},
                                 std::pair{QStringLiteral("pässwörd"), QStringList{aes256}},
                                 std::pair{QStringLiteral("pässwörd"), aes128}}) {
        SCOPED_TRACE((password + u' ' + key.join(u' ')).toStdString());
        const std::optional<QByteArray> bytes = encrypted(PdfBuilder::withPages(2).build(), password, key);
        if (!bytes)
            GTEST_SKIP() << "qpdf is not installed";

        auto locked = qbpdf::PlatformPDFDocument::fromData(*bytes);
        ASSERT_TRUE(locked);
        EXPECT_TRUE(locked->isEncrypted());
        EXPECT_TRUE(locked->isLocked());
        EXPECT_EQ(locked->pageCount(), 0);
        EXPECT_FALSE(locked->page(1));
        EXPECT_FALSE(locked->unlocked(QStringLiteral("wrong")));
        EXPECT_TRUE(qbpdf::PlatformPDFDocument::fromData(*bytes, QStringLiteral("wrong"))->isLocked());

        for (const auto &document : {locked->unlocked(password), qbpdf::PlatformPDFDocument::fromData(*bytes, password),
                                     locked->unlocked(QStringLiteral("owner"))}) {
            ASSERT_TRUE(document);
            EXPECT_TRUE(document->isEncrypted());
            EXPECT_FALSE(document->isLocked());
            ASSERT_EQ(document->pageCount(), 2);
            EXPECT_TRUE(isDark(document->page(2)->image(72), insideRectangle));
        }
    }
}

TEST(PlatformPDFDocument, HeldPageOutlivesItsDocumentDroppedOnAnotherThread)
{
    auto document = qbpdf::PlatformPDFDocument::fromData(PdfBuilder::withPages(2).build());
    auto page = document->page(2);
    ASSERT_TRUE(page);
    std::thread rebuild([replaced = std::move(document)]() mutable {
        replaced = qbpdf::PlatformPDFDocument::fromData(PdfBuilder::withPages(1).build());
    });
    rebuild.join();
    EXPECT_FALSE(document);
    EXPECT_TRUE(isDark(page->image(72), insideRectangle));
}

TEST(PlatformPDFDocument, OneDocumentDrawsFromSeveralThreads)
{
    auto document = qbpdf::PlatformPDFDocument::fromData(PdfBuilder::withPages(3).build());
    std::vector<std::thread> threads;
    std::atomic<int> drawn = 0;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                auto page = document->page(1 + (t + round) % 3);
                if (!page->image(18).isNull())
                    ++drawn;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(drawn, 12);
}

TEST(PlatformPDFDocument, StartingTheRendererMakesTheColourProfilesEveryDrawingShares)
{
    // The renderer library makes them, unguarded, when the first drawing starts: render threads
    // starting their first pages at once raced to make them, and one could free another's.
    qbpdf::startPlatformRenderer();
    const auto *sRGB = rendererLibraryProfile("_ZN8GfxState11sRGBProfileE");
    const auto *xyz = rendererLibraryProfile("_ZN8GfxState10XYZProfileE");
    if (!sRGB || !xyz)
        GTEST_SKIP() << "this renderer library keeps no such profiles";
    EXPECT_TRUE(*sRGB);
    EXPECT_TRUE(*xyz);
}

TEST(PlatformPDFDocument, FieldTreesListingAKidTwiceDraw)
{
    // Followed path by path, each of these trees has 2^40 paths: the page would never draw.
    PdfBuilder repeated = withRepeatedFieldKids(40);
    PdfBuilder cycle = withRepeatedFieldKids(40);
    cycle.set(45, "<< /T (f45) /Parent 44 0 R /Kids [46 0 R 46 0 R 6 0 R] >>");
    const QStringList aes128{QStringLiteral("128"), QStringLiteral("--use-aes=y")};
    std::vector<std::pair<const char *, QByteArray>> cases{{"repeated", repeated.build()}, {"cycle", cycle.build()}};
    if (const std::optional<QByteArray> bytes = encrypted(repeated.build(), QStringLiteral("user"), aes128))
        cases.emplace_back("encrypted", *bytes);
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        auto document = qbpdf::PlatformPDFDocument::fromData(bytes, QStringLiteral("user"));
        ASSERT_TRUE(document);
        auto page = document->page(1);
        ASSERT_TRUE(page);
        // The painter draws from its own copy of the document, the repaired field tree saved in it.
        for (const QImage &image : {page->image(72), drawnThroughPainter(*page)}) {
            EXPECT_TRUE(isDark(image, insideRectangle));
            EXPECT_TRUE(isWhite(image, blankPaper));
        }
    }
}

namespace {

// Two pages; page 2 fills a rectangle `colour` ("1 0 0" red) after a long run of comments, so
// its content spans many pieces of a file read on demand, none of them near what page 1 reads.
QByteArray withLongSecondPage(const QByteArray &colour)
{
    PdfBuilder pdf = PdfBuilder::withPages(2);
    QByteArray content;
    for (int line = 0; content.size() < 600 * 1024; ++line)
        content += "% padding line " + QByteArray::number(line) + "\n";
    pdf.setStream(7, {}, content + colour + " rg 72 72 200 100 re f\n");
    return pdf.build();
}

bool hasColour(const QImage &image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

} // namespace

// The renderer reads a file where it looks: the first page leaves the second one's content
// unread, and reading it later across many pieces draws what the bytes held in memory draw. A
// file changed on disk under the renderer stops its reads there: the second page then draws
// neither the old content nor the new one, and nothing crashes.
TEST(PlatformPDFDocument, AFileIsReadOnlyWhereTheRendererLooks)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("long.pdf"));
    const QByteArray red = withLongSecondPage("1 0 0");
    const auto write = [&](const QByteArray &bytes, const QDateTime &modified) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    };
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-3600);
    write(red, start);
    const qsizetype padding = red.indexOf("% padding line 5000\n");
    ASSERT_GT(padding, 0);

    const auto bytes = qbpdf::FileBytes::open(path, nullptr);
    ASSERT_TRUE(bytes);
    auto document = qbpdf::PlatformPDFDocument::fromBytes(qbpdf::FileRendererBytes::of(bytes));
    ASSERT_TRUE(document);
    ASSERT_EQ(document->pageCount(), 2);
    EXPECT_FALSE(document->page(1)->image(72).isNull());
    EXPECT_FALSE(qbpdf::FileBytes::backing(bytes)->isLoaded(padding, 1));
    const QImage fromFile = document->page(2)->image(72);
    EXPECT_TRUE(hasColour(fromFile, qRgb(255, 0, 0)));
    EXPECT_EQ(fromFile, qbpdf::PlatformPDFDocument::fromData(red)->page(2)->image(72));

    const auto changing = qbpdf::FileBytes::open(path, nullptr);
    document = qbpdf::PlatformPDFDocument::fromBytes(qbpdf::FileRendererBytes::of(changing));
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->page(1)->image(72).isNull());
    write(withLongSecondPage("0 0 1"), start.addSecs(60));
    const QImage afterChange = document->page(2) ? document->page(2)->image(72) : QImage();
    EXPECT_FALSE(hasColour(afterChange, qRgb(255, 0, 0)));
    EXPECT_FALSE(hasColour(afterChange, qRgb(0, 0, 255)));
}
