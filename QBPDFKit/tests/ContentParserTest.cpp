#include "content/ContentParser.h"
#include <QBPDFKit/content/QBPDFContentPath.h>
#include <QBPDFKit/content/QBPDFStreamList.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/LogCapture.h"
#include "support/PdfBuilder.h"
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <gtest/gtest.h>

#include <cmath>
#include <future>

using namespace Qt::StringLiterals;
using Kind = QBPDFStreamElement::Kind;

namespace {

// One page (object 4, media box 0 0 200 100 unless given) drawing `content` (object 5), with
// the resources given: image /Im1 (6), form /Fm1 (7) drawing "0 0 m 5 5 l S", font /F1 (3).
struct ParsedPage
{
    PdfBuilder pdf;
    std::shared_ptr<QBPDFDocument> document;
    std::shared_ptr<QBPDFPage> page;
    std::shared_ptr<QBPDFStreamStructure> structure;

    explicit ParsedPage(const QByteArray &content, const QByteArray &pageEntries = "/MediaBox [0 0 200 100]",
                        const QByteArray &extraResources = "/ExtGState << /GS0 << /ca 0.5 >> >>")
    {
        pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
        pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        pdf.set(4, "<< /Type /Page /Parent 2 0 R " + pageEntries
                       + " /Resources << /Font << /F1 3 0 R >> /XObject << /Im1 6 0 R /Fm1 7 0 R >> " + extraResources
                       + " >> /Contents 5 0 R >>");
        pdf.setStream(5, "", content);
        pdf.setStream(6, "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                      "x");
        pdf.setStream(7, "/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 m 5 5 l S");
    }
    // Builds, opens and prepares the page.
    ParsedPage &parse()
    {
        // Rotated pages are parsed as the file has them.
        document = QBPDFDocument::initWithData(pdf.build(), {{QBPDFDocumentOptionNoRemoveRotationKey, true}});
        EXPECT_TRUE(document);
        page = document->pages().value(0);
        structure = page ? page->streamStructure() : nullptr;
        return *this;
    }
};

QString describe(const std::shared_ptr<QBPDFStreamStructure> &structure);

QString describe(const QBPDFStreamElement &element)
{
    const auto text = [&] { return QString::fromLatin1(element.dataForStream()); };
    switch (element.kind()) {
    case Kind::substream:
        return u"{"_s + describe(element.childStructure()) + u"}"_s;
    case Kind::markedSequence:
        return u"marked "_s + element.payloadIf<QBPDFStreamElement::Marking>()->tag->stringValue() + u" {"_s
            + describe(element.childStructure()) + u"}"_s;
    case Kind::doX:
        return u"form "_s + element.payloadIf<QBPDFStreamElement::FormInvocation>()->name + u" {"_s
            + describe(element.childStructure()) + u"}"_s;
    case Kind::data:
        return u"data["_s + text().chopped(1) + u"]"_s; // a data run is written with a line end
    case Kind::path:
        return u"path["_s + text() + u"]"_s;
    case Kind::clipPath:
        return u"clip["_s + text() + u"]"_s;
    case Kind::image:
        return (*element.payloadIf<std::shared_ptr<QBPDFImage>>())->isInline() ? u"inline["_s + text() + u"]"_s
                                                                                : u"image"_s;
    case Kind::showText:
        return u"text["_s + text() + u"]"_s;
    default:
        return text();
    }
}

// The child structure of the element at `index`, and of its element at `inner`.
std::shared_ptr<QBPDFStreamStructure> childAt(const std::shared_ptr<QBPDFStreamStructure> &structure, int index,
                                              int inner)
{
    auto node = structure->elements()->head();
    for (int i = 0; node && i < index; ++i)
        node = node->next();
    auto child = node ? node->element().childStructure() : nullptr;
    node = child ? child->elements()->head() : nullptr;
    for (int i = 0; node && i < inner; ++i)
        node = node->next();
    return node ? node->element().childStructure() : nullptr;
}

// The elements, one description each, joined by " | ".
QString describe(const std::shared_ptr<QBPDFStreamStructure> &structure)
{
    QStringList parts;
    if (structure) {
        for (const auto &node : structure->elements()->nodes())
            parts.append(describe(node->element()));
    }
    return parts.join(u" | "_s);
}

} // namespace

TEST(ContentParserTest, ElementsOfContent)
{
    const struct
    {
        const char *content;
        const char *elements;
    } cases[] = {
        {"q 1 0 0 1 50 50 cm /Im1 Do Q", "q | {1 0 0 1 50 50 cm | image} | Q"},
        {"q1 0 0 1 0 0 cm Q", "q | {1 0 0 1 0 0 cm} | Q"},
        {"BT /F1 12 Tf 100 700 Td (Hi) Tj ET", "BT | {/F1 12 Tf | 100 700 Td | text[(Hi) Tj]} | ET"},
        {"0 0 m 10 10 l S", "path[0 0 m 10 10 l S]"},
        {"10 20 30 40 re W n", "clip[10 20 30 40 re W] | n"},
        // The byte before an operator is dropped only when it is white space.
        {"/P0 scn/GS0 gs", "data[/P0 scn] | /GS0 gs"},
        {"/P0 scn(x)Tj", "data[/P0 scn] | text[(x) Tj]"},
        // A comment holding "(" ends at the line end.
        {"% a comment (\n(Hi) Tj", "data[% a comment (] | text[(Hi) Tj]"},
        // An inline image is an element written back as it stood, its data holding " EI " taken
        // by its stated size; filtered data ends at the first "EI"; without "EI" it stays data.
        {"BI /W 4 /H 1 /BPC 8 /CS /G ID \x01 EI EI q Q", "inline[BI /W 4 /H 1 /BPC 8 /CS /G ID \x01 EI EI] | q | {} | Q"},
        {"q BI /W 1 /H 1 /F /AHx ID 00> EI Q", "q | {inline[BI /W 1 /H 1 /F /AHx ID 00> EI]} | Q"},
        {"BI /W 1 /H 1 ID x", "data[BI /W 1 /H 1 ID x]"},
        // An operator short of operands does nothing, and later operators read only their own.
        {"1 0 0 cm 5 w", "data[1 0 0 cm] | 5 w"},
        {"RG 1 0 0 rg", "data[RG] | 1 0 0 rg"},
        // A painting operator without a path stays in the data.
        {"0 0 m 5 5 l W n f", "clip[0 0 m 5 5 l W] | n | data[f]"},
        {"0 0 m 1 w 5 5 l S", "data[0 0 m] | 1 w | path[5 5 l S]"},
        // Open levels are closed by their own operators at the end.
        {"BT /F1 12 Tf (a) Tj", "BT | {/F1 12 Tf | text[(a) Tj]} | ET"},
        {"/Span << /MCID 3 >> BDC (a) Tj", "marked Span {text[(a) Tj]}"},
        // A stray EMC closes nothing and is kept.
        {"/Span BDC EMC", "data[/Span BDC EMC]"},
        {"/Fm1 Do", "form Fm1 {path[0 0 m 5 5 l S]}"},
        {"2 J 1 j [3 1] 0 d /Perceptual ri", "2 J | 1 j | [ 3 1 ] 0 d | /Perceptual ri"},
        // An inline image without its end keeps the rest of the content in its data.
        {"q BI /W 9 /H 9 /BPC 8 ID xx", "q | {data[BI /W 9 /H 9 /BPC 8 ID xx]} | Q"},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.content);
        ParsedPage fixture(entry.content);
        fixture.parse();
        ASSERT_TRUE(fixture.structure);
        EXPECT_FALSE(fixture.structure->isUnusable());
        EXPECT_EQ(describe(fixture.structure).toStdString(), entry.elements);
    }
}

TEST(ContentParserTest, ImagesArePlacedInDisplaySpace)
{
    const struct
    {
        const char *pageEntries;
        QRectF place;
    } cases[] = {
        {"/MediaBox [0 0 200 100]", QRectF(20, 30, 10, 10)},
        // The visible box's corner is the origin.
        {"/MediaBox [0 0 200 100] /CropBox [10 20 110 70]", QRectF(10, 10, 10, 10)},
        {"/MediaBox [-50 -50 150 50]", QRectF(70, 80, 10, 10)},
        // Turned a quarter: (x, y) lands at (y, width - x).
        {"/MediaBox [0 0 200 100] /Rotate 90", QRectF(30, 170, 10, 10)},
        {"/MediaBox [0 0 200 100] /Rotate 180", QRectF(170, 60, 10, 10)},
        {"/MediaBox [0 0 200 100] /Rotate 270", QRectF(60, 20, 10, 10)},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.pageEntries);
        ParsedPage fixture("q 10 0 0 10 20 30 cm /Im1 Do Q", entry.pageEntries);
        fixture.parse();
        const auto images = fixture.page->pageImages();
        ASSERT_EQ(images.size(), 1);
        EXPECT_EQ(QRectF(images[0]->x(), images[0]->y(), images[0]->width(), images[0]->height()), entry.place);
        EXPECT_EQ(images[0]->name(), u"Im1"_s);
    }
}

TEST(ContentParserTest, RotationTransformsTurnBoxesUpright)
{
    const QRectF box(0, 0, 200, 100);
    EXPECT_EQ(QBPDFPage::rectTransformForRotation(0, box), QTransform());
    EXPECT_EQ(QBPDFPage::rectTransformForRotation(90, box), QTransform(0, -1, 1, 0, 0, 200));
    EXPECT_EQ(QBPDFPage::rectTransformForRotation(180, box), QTransform(-1, 0, 0, -1, 200, 100));
    EXPECT_EQ(QBPDFPage::rectTransformForRotation(270, box), QTransform(0, 1, -1, 0, 100, 0));
    // A box away from the origin ends at the origin too.
    EXPECT_EQ(QBPDFPage::rectTransformForRotation(90, QRectF(10, 20, 200, 100)).mapRect(QRectF(10, 20, 200, 100)),
              QRectF(0, 0, 100, 200));
    EXPECT_EQ(QBPDFPage::modifyCTMOperationForTransform(QTransform(0.5, 0, 0, 1.25, -3, 1e-9)), "0.5 0 0 1.25 -3 0 cm");
}

TEST(ContentParserTest, ColorSpacesAndColors)
{
    ParsedPage fixture("/CS0 cs /CS1 CS", "/MediaBox [0 0 200 100]",
                       "/ColorSpace << /CS0 [/ICCBased 8 0 R] /CS1 [/ICCBased 9 0 R] >>");
    fixture.pdf.setStream(8, "/N 4", "");
    fixture.pdf.setStream(9, "/N 3 /Alternate /DeviceGray", "");
    fixture.parse();
    EXPECT_EQ(fixture.page->gstate()->nonstrokeColorSpace(), 2);
    EXPECT_EQ(fixture.page->gstate()->strokeColorSpace(), 0);

    ParsedPage device("1 0 0 RG 0.5 g");
    device.parse();
    EXPECT_EQ(device.page->gstate()->strokeColorSpace(), 1);
    EXPECT_EQ(device.page->gstate()->strokeColor(), QColor(Qt::red));
    EXPECT_EQ(describe(device.structure).toStdString(), "1 0 0 RG | 0.5 g");
}

TEST(ContentParserTest, ResourcesInheritedFromThePageTree)
{
    // Resources on the Pages node only: gs and cs find them there.
    ParsedPage fixture("/GS0 gs /CS0 cs");
    fixture.pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 /Resources << /ExtGState << /GS0 << /ca 0.25 >> >> "
                       "/ColorSpace << /CS0 [/ICCBased 8 0 R] >> >> >>");
    fixture.pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 5 0 R >>");
    fixture.pdf.setStream(8, "/N 4", "");
    fixture.parse();
    EXPECT_FLOAT_EQ(fixture.page->gstate()->ca(), 0.25f);
    EXPECT_EQ(fixture.page->gstate()->nonstrokeColorSpace(), 2);
    EXPECT_EQ(describe(fixture.structure).toStdString(), "/GS0 gs | /CS0 cs");
}

TEST(ContentParserTest, AnExtGStateFontSetsTheTextFont)
{
    // No Tf at all: the font and size come from the state's /Font entry.
    ParsedPage parsed("BT /GS1 gs 20 50 Td (Hi) Tj ET", "/MediaBox [0 0 200 100]",
                      "/ExtGState << /GS1 << /Font [3 0 R 12] >> /GS2 << /Font [3 0 R] >> >>");
    parsed.parse();
    ASSERT_TRUE(parsed.page);
    const auto blobs = parsed.page->textBlobs();
    ASSERT_EQ(blobs.size(), 1);
    EXPECT_EQ(blobs[0]->string(), u"Hi"_s);
    EXPECT_EQ(blobs[0]->gstate().TfontSize(), 12);
    EXPECT_TRUE(parsed.page->fontWithName(blobs[0]->gstate().Tfont()));
    EXPECT_EQ(parsed.page->pageString(), u"Hi\n"_s);

    // A /Font entry without its size is no font setting.
    ParsedPage sizeless("BT /GS2 gs 20 50 Td (Hi) Tj ET", "/MediaBox [0 0 200 100]",
                        "/ExtGState << /GS2 << /Font [3 0 R] >> >>");
    sizeless.parse();
    ASSERT_TRUE(sizeless.page);
    EXPECT_EQ(sizeless.page->pageFonts().keys(), QStringList{u"F1"_s});
}

TEST(ContentParserTest, MarkedContentKeepsItsProperties)
{
    LogCapture log;
    ParsedPage fixture("/Span /MC0 BDC (a) Tj EMC /OC /MC1 BDC EMC");
    fixture.pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 5 0 R "
                       "/Resources << /Properties << /MC1 << /Type /OCG >> >> >> >>");
    fixture.parse();
    EXPECT_EQ(describe(fixture.structure).toStdString(), "marked Span {text[(a) Tj]} | marked OC {}");
    EXPECT_TRUE(std::any_of(log.lines().cbegin(), log.lines().cend(), [](const QString &line) {
        return line.startsWith(u"Couldn't find expected properties for mark Span, properties name MC0, in resources: "_s);
    }));
    const auto nodes = fixture.structure->elements();
    const auto *first = nodes->head()->element().payloadIf<QBPDFStreamElement::Marking>();
    EXPECT_FALSE(first->properties);
    EXPECT_EQ(first->propertiesName->stringValue(), u"MC0"_s);
    const auto *second = nodes->tail()->element().payloadIf<QBPDFStreamElement::Marking>();
    ASSERT_TRUE(second->properties);
    EXPECT_TRUE(fixture.structure->streamData().contains("/Span /MC0 BDC"));
}

TEST(ContentParserTest, EmptyResourceNamesAreLoggedAndChangeNothing)
{
    const struct
    {
        const char *content;
        const char *kind;
    } cases[] = {{"/ 12 Tf", "font"}, {"/ cs", "colorspace"}, {"/ gs", "graphics state"}, {"/ Do", "xobject"}};
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.content);
        LogCapture log;
        ParsedPage fixture(entry.content);
        fixture.parse();
        EXPECT_TRUE(log.contains(u"invalid %1 name was encountered on document page 0, skipping it."_s.arg(QLatin1StringView(entry.kind))));
        // The operator stays in the raw data, written back as it stood.
        EXPECT_EQ(describe(fixture.structure).toStdString(), "data[" + std::string(entry.content) + "]");
    }
}

TEST(ContentParserTest, FormsThatDrawThemselvesAreEnteredOnce)
{
    LogCapture log;
    ParsedPage fixture("/Fm1 Do");
    fixture.pdf.setStream(7, "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Matrix [2 0 0 2 0 0] "
                             "/Resources << /XObject << /Fm1 7 0 R >> /Font << /F2 3 0 R >> >>",
                          "0 0 m 5 5 l S /Fm1 Do");
    fixture.parse();
    EXPECT_EQ(describe(fixture.structure).toStdString(), "form Fm1 {path[0 0 m 5 5 l S] | data[/Fm1 Do]}");
    EXPECT_TRUE(log.contains(
        u"Form XObject \"Fm1\" is already being drawn or nested too deep on document page 0; not read again."_s));
    // The form's fonts are known under its name; its path was placed with its matrix.
    EXPECT_TRUE(fixture.page->pageFonts().contains(u"Fm1.F2"_s));
    const auto form = fixture.structure->elements()->head()->element().childStructure();
    const auto path = form->elements()->head()->element().payloadIf<std::shared_ptr<QBPDFContentPath>>();
    ASSERT_TRUE(path);
    EXPECT_NEAR((*path)->path().boundingRect().right(), 10 + std::sqrt(0.5), 0.01); // (10, 10) stroked 2 wide
}

// Thirty levels of forms that each draw the next twice would be read 2^30 times: the parse
// stops drawing forms after a budget, says so once, and keeps what it read.
TEST(ContentParserTest, FormsDrawnTooOftenAreLeftOutOnce)
{
    constexpr int kLevels = 30;
    LogCapture log;
    ParsedPage fixture("/Fm Do 0 0 m 5 5 l S");
    fixture.pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 5 0 R "
                       "/Resources << /XObject << /Fm 10 0 R >> >> >>");
    for (int level = 0; level < kLevels; ++level) {
        const bool last = level == kLevels - 1;
        const QByteArray resources = last ? "" : "/Resources << /XObject << /Fm " + QByteArray::number(11 + level) + " 0 R >> >>";
        fixture.pdf.setStream(10 + level, "/Type /XObject /Subtype /Form /BBox [0 0 1 1] " + resources,
                              last ? "0 0 1 1 re f" : "/Fm Do /Fm Do");
    }
    fixture.parse();
    const QString line = u"More than %1 Form XObjects drawn on document page 0; the rest are not read."_s.arg(
        qbpdf::ContentParser::maximumFormsDrawn);
    EXPECT_EQ(log.lines().count(line), 1);
    EXPECT_TRUE(describe(fixture.structure).endsWith(u" | path[0 0 m 5 5 l S]"_s)) << "the page's own content is kept";
}

TEST(ContentParserTest, AFailedParseLeavesAnUnusableStructureAndTheOwnStreams)
{
    LogCapture log;
    ParsedPage fixture("(a) Tj /Span << /A >> BDC (b) Tj EMC");
    fixture.pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents [5 0 R 8 0 R] "
                       "/Resources << /Font << /F1 3 0 R >> >> >>");
    fixture.pdf.setStream(8, "", "");
    fixture.parse();
    ASSERT_TRUE(fixture.structure);
    EXPECT_TRUE(fixture.structure->isUnusable());
    // The retry started afresh: the first blob is there once.
    EXPECT_EQ(fixture.page->pageTextBlobs().size(), 1);
    EXPECT_FALSE(fixture.page->hasNewStream());
    const QByteArray contents = fixture.page->pageDictionary()->object(u"Contents"_s)->directObject();
    fixture.page->useNewStream();
    EXPECT_EQ(fixture.page->pageDictionary()->object(u"Contents"_s)->directObject(), contents);
    EXPECT_FALSE(fixture.structure->append(QBPDFStreamElement::noop()));
}

TEST(ContentParserTest, WrittenBackContentReadsTheSame)
{
    const QByteArray content = "q 1 0 0 1 10 10 cm 0.5 g BT /F1 12 Tf 0 0 Td [(a) -20 (b)] TJ T* (c) ' ET Q\n"
                               "/Span << /MCID 1 >> BDC 0 0 m 5 5 l f EMC % note\n/Im1 Do 1 2 3 re W n /Fm1 Do BT";
    ParsedPage first(content);
    first.parse();
    const QByteArray written = first.structure->streamData();
    ParsedPage second(written);
    second.parse();
    EXPECT_EQ(second.structure->streamData().toStdString(), written.toStdString());
    EXPECT_EQ(describe(second.structure).toStdString(), describe(first.structure).toStdString());
}

TEST(ContentParserTest, FormsInheritTheDisplaySpaceOfTheirDo)
{
    // The page's turn and box origin apply once, through the CTM the form inherits.
    ParsedPage fixture("q 1 0 0 1 20 30 cm /Fm1 Do Q", "/MediaBox [0 0 200 100] /CropBox [0 0 200 100] /Rotate 90");
    fixture.parse();
    const auto form = childAt(fixture.structure, 1, 1);
    ASSERT_TRUE(form);
    const auto path = form->elements()->head()->element().payloadIf<std::shared_ptr<QBPDFContentPath>>();
    ASSERT_TRUE(path);
    const QPointF centre = (*path)->path().boundingRect().center();
    EXPECT_NEAR(centre.x(), 32.5, 0.01);
    EXPECT_NEAR(centre.y(), 177.5, 0.01);
}

TEST(ContentParserTest, DeepNestingAndManyOperators)
{
    // Deep enough that any recursion over the levels would overflow the stack.
    constexpr int depth = 50000;
    QByteArray content;
    for (int i = 0; i < depth; ++i)
        content += "q ";
    content += "BT /Span BMC ";
    for (int i = 0; i < 1000; ++i)
        content += "1 w ";
    ParsedPage fixture(content);
    fixture.parse();
    ASSERT_TRUE(fixture.structure);
    const QByteArray written = fixture.structure->streamData();
    EXPECT_TRUE(written.contains("1 w 1 w EMC ET Q Q"));
    EXPECT_EQ(written.count("Q"), depth);
    fixture.page->setPotentialNewStream(nullptr);
    fixture.structure.reset();
    fixture.page->parseContent(); // the old tree is freed without deep recursion
    EXPECT_EQ(fixture.page->streamStructure()->streamData(), written);
}

TEST(ContentParserTest, PropertiesNestedPastTheLimitMakeTheParseFail)
{
    // The tokenizer takes the dictionary as one token; the object reader stops in it.
    constexpr int depth = 50'000;
    LogCapture log;
    ParsedPage fixture("(a) Tj /Span " + QByteArray("<< /A ").repeated(depth) + '1' + QByteArray(" >>").repeated(depth) +
                       " BDC (b) Tj EMC");
    fixture.parse();
    ASSERT_TRUE(fixture.structure);
    EXPECT_TRUE(fixture.structure->isUnusable());
    EXPECT_TRUE(log.contains(u"Content of page 1 could not be parsed: FolvexParseFailure: Objects nested more than 256 levels deep"_s))
        << log.lines().join(u'\n').left(2000).toStdString();
}

TEST(ContentParserTest, PagesPrepareOnAnyThreadOnce)
{
    ParsedPage fixture("BT /F1 12 Tf (a) Tj (b) Tj ET");
    fixture.document = QBPDFDocument::initWithData(fixture.pdf.build());
    const auto page = fixture.document->pages().value(0);
    ASSERT_TRUE(page);
    // Fonts are made on the calling thread; two threads asking at once parse the page once.
    auto first = std::async(std::launch::async, [page] { return page->streamStructure(); });
    auto second = std::async(std::launch::async, [page] { return page->streamStructure(); });
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(page->pageTextBlobs().size(), 2);
    EXPECT_TRUE(page->fontWithName(u"F1"_s));
}

TEST(ContentParserTest, AnInlineImageWithAnUnreadableEntryIsStillAnImageWrittenAsItStood)
{
    // The Decode array nests deeper than objects may: the entry is left out of the description.
    const QByteArray inlineImage = "BI /W 1 /H 1 /BPC 8 /D " + QByteArray(300, '[') + QByteArray(300, ']') + " ID \x01 EI";
    ParsedPage fixture(inlineImage + " q Q");
    fixture.parse();
    ASSERT_TRUE(fixture.structure);
    EXPECT_FALSE(fixture.structure->isUnusable());
    EXPECT_EQ(describe(fixture.structure), u"inline["_s + QString::fromLatin1(inlineImage) + u"] | q | {} | Q"_s);
}
