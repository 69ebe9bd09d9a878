#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/QBPDFPagePlacer.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Two pages sharing the font: page 1 turned a quarter with a crop box and its content in two
// streams, page 2 plain.
QByteArray sources()
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 /Resources << /Font << /F1 3 0 R >> >> >>");
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /CropBox [20 10 380 290] /Rotate 90 "
               "/Contents [6 0 R 7 0 R] >>");
    pdf.set(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 8 0 R >>");
    pdf.setStream(6, "", "0 0 1 rg 20 10 100 50 re f BT /F1 20");
    pdf.setStream(7, "", " Tf 150 200 Td (Placed) Tj ET 1 0 0 rg 300 240 80 50 re f");
    pdf.setStream(8, "", "0 g 10 10 50 50 re f BT /F1 12 Tf 70 40 Td (Second) Tj ET");
    return pdf.build();
}

// The page as pdftoppm draws it (its crop box, the PNG on standard output); null without pdftoppm.
QImage rendered(const QByteArray &pdf, int page)
{
    const auto run = runTool(u"pdftoppm"_s, {u"-r"_s, u"36"_s, u"-f"_s, QString::number(page), u"-l"_s,
                                             QString::number(page), u"-cropbox"_s, u"-png"_s, u"-singlefile"_s, u"{in}"_s}, pdf);
    return run ? QImage::fromData(run->output) : QImage();
}

} // namespace

TEST(PagePlacer, PlacesPagesAsFormsThroughTheirMatrices)
{
    const auto source = QBPDFDocument::initWithData(sources());
    ASSERT_TRUE(source && source->pageCount() == 2);
    const auto turned = source->pageAtIndex(0);
    const auto plain = source->pageAtIndex(1);

    QBPDFPagePlacer placer;
    QBuffer none;
    none.open(QIODevice::WriteOnly);
    EXPECT_FALSE(placer.write(none));
    EXPECT_FALSE(placer.placePage(*plain, {}));
    // Sheet 1: the turned page as it shows (280 x 360), upright at the origin.
    placer.beginPage({280, 360});
    EXPECT_TRUE(placer.placePage(*turned, {}));
    // Sheet 2: the plain page twice, half size side by side, clipped to the left half.
    placer.beginPage({200, 100});
    placer.beginGroup(QTransform::fromScale(0.5, 0.5), QRectF(0, 0, 200, 200));
    EXPECT_TRUE(placer.placePage(*plain, {}));
    EXPECT_TRUE(placer.placePage(*plain, QTransform::fromTranslate(200, 0)));
    placer.endGroup();
    EXPECT_EQ(placer.pageCount(), 2);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(placer.write(buffer));
    const auto sheets = QBPDFDocument::initWithData(bytes);
    ASSERT_TRUE(sheets);
    ASSERT_EQ(sheets->pageCount(), 2u);
    EXPECT_EQ(sheets->pageAtIndex(0)->mediaBox(), QRectF(0, 0, 280, 360));
    EXPECT_EQ(sheets->pageAtIndex(1)->mediaBox(), QRectF(0, 0, 200, 100));
    // The shared font and the second page's form are stored once.
    EXPECT_EQ(bytes.count("/BaseFont /Helvetica"), 1);
    EXPECT_EQ(bytes.count("/Subtype /Form"), 2);

    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, bytes)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }
    if (const auto text = runTool(u"pdftotext"_s, {u"{in}"_s, u"-"_s}, bytes)) {
        EXPECT_TRUE(text->output.contains("Placed"));
        EXPECT_EQ(text->output.count("Second"), 2);
    }
    // The turned page's sheet shows what the page shows.
    const QImage expected = rendered(sources(), 1);
    const QImage actual = rendered(bytes, 1);
    if (!expected.isNull()) {
        ASSERT_EQ(actual.size(), expected.size());
        qsizetype different = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x)
                different += std::abs(qGray(expected.pixel(x, y)) - qGray(actual.pixel(x, y))) > 32;
        }
        EXPECT_LT(different, expected.width() * expected.height() / 100);
        // The half-size copies: the first drawn, the second clipped away.
        const QImage halves = rendered(bytes, 2).convertToFormat(QImage::Format_Grayscale8);
        EXPECT_LT(qGray(halves.pixel(5, 44)), 64);
        EXPECT_EQ(qGray(halves.pixel(55, 44)), 255);
    }
}

// A page placed with an opacity and a blend mode mixes with what lies beneath: yellow
// multiplied at half opacity over mid grey, plain yellow where nothing lies beneath.
TEST(PagePlacer, APlacedPageMixesWithWhatLiesBeneath)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 5 0 R >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 6 0 R >>");
    pdf.setStream(5, "", "0.5 g 0 0 50 100 re f");
    pdf.setStream(6, "", "1 1 0 rg 0 0 100 100 re f");
    const auto source = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(source);
    QBPDFPagePlacer placer;
    for (const auto &[opacity, blendMode] : {std::pair(0.5, u"Multiply"_s), std::pair(1.0, u"Normal"_s)}) {
        placer.beginPage({100, 100});
        EXPECT_TRUE(placer.placePage(*source->pageAtIndex(0), {}));
        EXPECT_TRUE(placer.placePage(*source->pageAtIndex(1), {}, opacity, blendMode));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(placer.write(buffer));
    EXPECT_EQ(bytes.count("/ExtGState"), 2) << "one graphics state, only for the page that mixes";
    const QImage mixed = rendered(bytes, 1);
    if (mixed.isNull())
        GTEST_SKIP() << "pdftoppm is needed to see the result";
    // Over grey: (0.5, 0.5, 0) at half opacity over 0.5 grey; beside it yellow at half over white.
    const QColor overGrey = mixed.pixelColor(10, 25);
    EXPECT_NEAR(overGrey.red(), 128, 6);
    EXPECT_NEAR(overGrey.blue(), 64, 6);
    const QColor overWhite = mixed.pixelColor(40, 25);
    EXPECT_NEAR(overWhite.red(), 255, 6);
    EXPECT_NEAR(overWhite.blue(), 128, 6);
    const QColor covering = rendered(bytes, 2).pixelColor(10, 25);
    EXPECT_EQ(covering, QColor(255, 255, 0));
}

// Pages of documents gone by the time the next is placed (each object's drawing is a document
// of its own) keep their own resources: the same object number in another document is another
// object, wherever that document happened to live in memory.
TEST(PagePlacer, ResourcesOfDocumentsPlacedOneAfterAnotherStayTheirOwn)
{
    const auto sourceWith = [](bool image) {
        PdfBuilder pdf;
        pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.set(3, image ? "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 4 0 R "
                           "/Resources << /XObject << /Im0 5 0 R >> >> >>"
                         : "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 4 0 R "
                           "/Resources << /ExtGState << /GS0 5 0 R >> >> >>");
        pdf.setStream(4, "", image ? "q 10 0 0 10 0 0 cm /Im0 Do Q" : "/GS0 gs 0 0 5 5 re f");
        if (image)
            pdf.setStream(5, "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", "\x40");
        else
            pdf.set(5, "<< /Type /ExtGState /ca 0.5 >>");
        return pdf.build();
    };
    constexpr int sheetCount = 8;
    QBPDFPagePlacer placer;
    for (int index = 0; index < sheetCount; ++index) {
        const auto source = QBPDFDocument::initWithData(sourceWith(index % 2 == 0));
        ASSERT_TRUE(source);
        placer.beginPage({10, 10});
        ASSERT_TRUE(placer.placePage(*source->pageAtIndex(0), {}));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(placer.write(buffer));
    const auto sheets = QBPDFDocument::initWithData(bytes);
    ASSERT_TRUE(sheets && sheets->pageCount() == quint64(sheetCount));
    for (int index = 0; index < sheetCount; ++index) {
        const bool image = index % 2 == 0;
        const auto form = sheets->pageAtIndex(quint64(index))->pageDictionary()->dictionaryFor(u"Resources"_s)
                              ->dictionaryFor(u"XObject"_s)->streamFor(u"P0"_s);
        ASSERT_TRUE(form) << "sheet " << index;
        const auto kind = form->dictionaryFor(u"Resources"_s)->dictionaryFor(image ? u"XObject"_s : u"ExtGState"_s);
        const std::shared_ptr<QBPDFObject> resource =
            !kind ? nullptr : image ? std::shared_ptr<QBPDFObject>(kind->streamFor(u"Im0"_s)) : kind->dictionaryFor(u"GS0"_s);
        const auto name = resource ? resource->nameFor(image ? u"Subtype"_s : u"Type"_s) : nullptr;
        ASSERT_TRUE(name) << "sheet " << index;
        EXPECT_EQ(name->stringValue(), image ? u"Image"_s : u"ExtGState"_s) << "sheet " << index;
    }
    if (const auto images = runTool(u"pdfimages"_s, {u"-list"_s, u"{in}"_s}, bytes)) {
        EXPECT_EQ(images->output.count(" gray "), sheetCount / 2) << images->output.constData();
    }
}
