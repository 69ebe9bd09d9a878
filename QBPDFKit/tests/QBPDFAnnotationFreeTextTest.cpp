/*
 * Checks how free text boxes and callouts turn their PDF entries into styles and back. Colour,
 * font and size are read from /DA, /DS and /RC, and the setters rewrite those strings. Some
 * changes drop the appearance stream, while updateText builds a new one from a page drawn
 * elsewhere, which setDocument has to supply first. Callouts add a leader line in /CL and text
 * insets in /RD. Most checks compare the written form of an entry, so spacing and number format
 * count as well.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationCallout.h>
#include <QBPDFKit/annotations/QBPDFAnnotationFreeText.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/platform/PlatformFont.h>
#include "annotations/FreeTextStyle.h"
#include "support/AnnotatedPdf.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Reads one annotation back from a file. The result is null if the page has none or if the reader
// chose a class that is not a T, so T also tests that choice. The document is local, and the
// caller holds only the annotation.
template<typename T = QBPDFAnnotationFreeText>
std::shared_ptr<T> firstBox(const QByteArray &body)
{
    const auto document = annotatedDocument("[20 0 R]", {{20, body}});
    const auto annotations = document->pages().first()->annotationImprints();
    return annotations.isEmpty() ? nullptr : std::dynamic_pointer_cast<T>(annotations.first());
}

// Gives the entry as it would be written to a file, or "(none)" when it is absent.
QString entry(const std::shared_ptr<QBPDFAnnotation> &annotation, const QString &key)
{
    return written(annotation->annotDict()->object(key));
}

// Gives the text of a string entry without PDF delimiters. It uses the same "(none)" for a missing
// entry, so both helpers can be checked alike.
QString textEntry(const std::shared_ptr<QBPDFAnnotation> &annotation, const QString &key)
{
    const auto text = annotation->annotDict()->stringFor(key);
    return text ? text->stringValue() : u"(none)"_s;
}

// A one-page drawing of `content` with fonts F1 and F10.
std::shared_ptr<QBPDFDocument> drawnPage(const QByteArray &content)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    // The names F1 and F10 share their beginning, so that replacing F1 as plain text would also
    // damage F10.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 50] /Contents 22 0 R"
               " /Resources << /Font << /F1 20 0 R /F10 21 0 R >> >> >>");
    pdf.set(20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.set(21, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    pdf.setStream(22, "", content);
    return QBPDFDocument::initWithData(pdf.build());
}

// Compares with a small tolerance, as components parsed from text need not be exact. No colour is
// never equal, and alpha is not compared.
bool sameColor(const std::optional<QBPDFColor> &color, double red, double green, double blue)
{
    return color && qAbs(color->red() - red) < 1e-6 && qAbs(color->green() - green) < 1e-6 && qAbs(color->blue() - blue) < 1e-6;
}

} // namespace

TEST(FreeTextStyle, DefaultAppearanceGivesColourFontAndSize)
{
    struct Case
    {
        const char *text;
        std::optional<QBPDFColor> color;
        std::optional<QString> font;
        std::optional<double> size;
    };
    // Helv is turned into the full family name, F1 is kept as it stands, and #20 in a name becomes
    // a space.
    const Case cases[] = {
        {"0 0 1 rg /Helv 12 Tf", QBPDFColor::colorWithRed(0, 0, 1), u"Helvetica"_s, 12},
        {"0.5 g /F1 9 Tf", QBPDFColor::colorWithWhite(0.5), u"F1"_s, 9},
        {"0 0 0 1 k", QBPDFColor::colorWithCyan(0, 0, 0, 1), std::nullopt, std::nullopt},
        // Grey wins over RGB; a name in a string is no font.
        {"1 0 0 rg 0.25 g (/F2 3 Tf) Tj /Times#20Roman 0 Tf", QBPDFColor::colorWithWhite(0.25), u"Times Roman"_s, 0},
        // A font operator without a name gives neither font nor size.
        {"12 Tf", std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto style = qbpdf::FreeTextStyle::fromDefaultAppearance(QString::fromLatin1(c.text));
        EXPECT_EQ(style.color, c.color);
        EXPECT_EQ(style.fontName, c.font);
        // Comparing optionals keeps a size of 0, which the text gives, apart from no size at all.
        EXPECT_EQ(style.fontSize, c.size);
    }
}

TEST(FreeTextStyle, TextColoursComeFromStyleAndRichText)
{
    EXPECT_TRUE(sameColor(qbpdf::FreeTextStyle::colorFromDefaultStyle(u"font: Helvetica 12pt; color:#FF0000"_s), 1, 0, 0));
    EXPECT_FALSE(qbpdf::FreeTextStyle::colorFromDefaultStyle(u"font: Helvetica 12pt"_s));
    const QString rich = u"<body style=\"color:#00ff00\"><p style=\"color:#0000ff\">x</p><p style=\"color:#zz\"/></body>"_s;
    // The last readable colour wins: blue from the first paragraph replaces the body's green, and
    // the malformed #zz is passed over.
    EXPECT_TRUE(sameColor(qbpdf::FreeTextStyle::colorFromRichText(rich), 0, 0, 1));
}

TEST(QBPDFAnnotationFreeText, ReadingDropsBlackFillAndOrphanedRichText)
{
    // Black /C is taken as no fill and removed. There is no /Contents, so the rich text has no
    // plain text to go with and is removed too.
    const auto box = firstBox("<< /Type /Annot /Subtype /FreeText /Rect [0 0 100 50] /C [0 0 0]"
                              " /RC (<p style=\"color:#00ff00\">x</p>) /DA (1 0 0 rg /Helv 0 Tf) >>");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->annotationType(), QBPDFAnnotationTypeFreeText);
    EXPECT_FALSE(box->fillColor());
    EXPECT_EQ(entry(box, u"C"_s), u"(none)"_s);
    EXPECT_EQ(entry(box, u"RC"_s), u"(none)"_s);
    // The rich text went before its colour could be read.
    EXPECT_EQ(box->textColor(), QBPDFColor::blackColor());
    // The colour in /DA is the border's, not the text's, which is why the text is black while the
    // border is red.
    EXPECT_TRUE(sameColor(box->borderColor(), 1, 0, 0));
    EXPECT_EQ(box->fontName(), u"Helvetica"_s);
    EXPECT_EQ(box->fontSize(), 0);
    // Entries the file does not have stay away: saved unchanged, it is written unchanged.
    EXPECT_EQ(textEntry(box, u"Subj"_s), u"(none)"_s);

    const auto plain = firstBox("<< /Type /Annot /Subtype /FreeText /Rect [0 0 100 50] /C [1 1 0] /Contents (hi) /RC (r) >>");
    ASSERT_TRUE(plain);
    EXPECT_TRUE(sameColor(plain->fillColor(), 1, 1, 0));
    EXPECT_EQ(textEntry(plain, u"RC"_s), u"r"_s);
    // Without a /DA the size comes from the default font; the first box keeps the 0 that its /DA
    // states.
    EXPECT_EQ(plain->fontSize(), QBPDFDefaultFont().size());
    EXPECT_EQ(plain->textColor(), QBPDFColor::blackColor());
    // New plain text makes the old rich text wrong, so /RC has to go.
    plain->setContents(u"new"_s);
    EXPECT_EQ(entry(plain, u"RC"_s), u"(none)"_s);
}

TEST(QBPDFAnnotationFreeText, StyleSettersRewriteDAAndDS)
{
    const auto document = annotatedDocument({});
    const auto box = QBPDFAnnotationFreeText::annotationWithContents(u"text"_s, QRectF(10, 20, 100, 50), u"me"_s,
                                                                     document->pages().first(), std::nullopt);
    EXPECT_EQ(textEntry(box, u"Subj"_s), u"TextBox"_s);
    EXPECT_EQ(entry(box, u"F"_s), u"4"_s);
    // The rectangle is written as two corners: 10 + 100 = 110 and 20 + 50 = 70.
    EXPECT_EQ(entry(box, u"Rect"_s), u"[ 10 20 110 70 ]"_s);
    box->setBorderColor(QBPDFColor::colorWithRed(0, 0, 1));
    box->setFontName(u"Times Roman"_s);
    box->setFontSize(9);
    box->setTextColor(QBPDFColor::redColor());
    // The border colour and font share /DA, while the text colour goes only to /DS. The space in
    // the font name is escaped as #20 in the PDF name but stays a space in the style string.
    EXPECT_EQ(textEntry(box, u"DA"_s), u"0.000 0.000 1.000 rg /Times#20Roman 9.00 Tf"_s);
    EXPECT_EQ(textEntry(box, u"DS"_s), u"font:Times Roman,sans-serif 9.00pt; text-align:left; color:#ff0000"_s);
    EXPECT_EQ(box->fontName(), u"Times Roman"_s);
    // Size 0 leaves "DA" as it is but is written into "DS".
    box->setFontSize(0);
    EXPECT_EQ(textEntry(box, u"DA"_s), u"0.000 0.000 1.000 rg /Times#20Roman 9.00 Tf"_s);
    EXPECT_TRUE(textEntry(box, u"DS"_s).contains(u" 0.00pt"_s));
    box->setBorderColor(std::nullopt);
    // Removing the border colour takes its operator out and leaves the font and size alone.
    EXPECT_EQ(textEntry(box, u"DA"_s), u"/Times#20Roman 9.00 Tf"_s);

    box->setAlpha(0.5);
    // With no fill set, the alpha is kept on a black fill in memory. /C stays absent, since
    // writing it would give the box a visible black colour, and /CA carries the alpha.
    EXPECT_EQ(box->fillColor(), QBPDFColor::colorWithRed(0, 0, 0, 0.5));
    EXPECT_EQ(entry(box, u"C"_s), u"(none)"_s);
    EXPECT_EQ(entry(box, u"CA"_s), u"0.5"_s);
}

TEST(QBPDFAnnotationFreeText, BorderAndLayoutChangesDropTheAppearanceCloudKeepsIt)
{
    const auto box = firstBox("<< /Type /Annot /Subtype /FreeText /Rect [0 0 100 50] /AP << /N 21 0 R >> >>");
    ASSERT_TRUE(box);
    box->setCloud(2);
    EXPECT_EQ(box->cloud(), 2);
    EXPECT_EQ(entry(box, u"BE"_s), u"<< /I 2 /S /C>>"_s);
    EXPECT_NE(entry(box, u"AP"_s), u"(none)"_s);
    // 0 is already the justification, so nothing changes and the appearance survives. The next
    // call makes a real change and drops it.
    box->setJustification(0);
    EXPECT_NE(entry(box, u"AP"_s), u"(none)"_s);
    box->setJustification(1);
    EXPECT_EQ(box->justification(), 1);
    EXPECT_EQ(entry(box, u"AP"_s), u"(none)"_s);
    box->setStrokePattern(QList<double>(70, 3));
    // A dash pattern is cut to 64 entries, from 70 here. Changing the width afterwards keeps both
    // the pattern and the dashed style.
    EXPECT_EQ(box->strokePattern().size(), 64);
    box->setStrokeWidth(2);
    EXPECT_EQ(box->strokeWidth(), 2);
    EXPECT_EQ(box->strokePattern().size(), 64);
    EXPECT_EQ(box->annotDict()->dictionaryFor(u"BS"_s)->nameFor(u"S"_s)->stringValue(), u"D"_s);
    // An intensity of 0 removes the /BE entry instead of writing a zero.
    box->setCloud(0);
    EXPECT_EQ(entry(box, u"BE"_s), u"(none)"_s);
}

TEST(QBPDFAnnotationFreeText, TheDrawnPageBecomesOneFormWithItsFontAsFVFont)
{
    const auto document = annotatedDocument({});
    const auto box = QBPDFAnnotationFreeText::annotationWithContents(u"old"_s, QRectF(100, 200, 100, 50), u"me"_s,
                                                                     document->pages().first(), std::nullopt);
    // Stale rich text, put in by hand so that its removal can be seen.
    box->annotDict()->setObject(u"RC"_s, QBPDFMakeString(u"rich"_s));
    // No drawn page has been supplied yet, so false is returned and no form is built, but the
    // text, /RC and /DA are updated all the same.
    EXPECT_FALSE(box->updateText(u"Hi"_s, u"Helvetica"_s, 12));
    EXPECT_EQ(textEntry(box, u"Contents"_s), u"Hi"_s);
    EXPECT_EQ(entry(box, u"RC"_s), u"(none)"_s);
    EXPECT_EQ(textEntry(box, u"DA"_s), u"/Helvetica 12.00 Tf"_s);

    box->setDocument(drawnPage("BT /F1 12 Tf (/F1 Hi) Tj /F10 9 Tf (x) Tj ET\n"));
    ASSERT_TRUE(box->updateText(QString(), u"Helvetica"_s, 12));
    const auto form = box->annotDict()->dictionaryFor(u"AP"_s)->streamFor(u"N"_s);
    ASSERT_TRUE(form);
    // The page content is wrapped in q and Q and moved to the box's corner. Only the font operand
    // F1 is renamed: the same characters inside the string and the longer name F10 stay, and the
    // final newline is gone.
    EXPECT_EQ(form->decodedData()->data(), "q 1 0 0 1 100 200 cm BT /FVFont 12 Tf (/F1 Hi) Tj /F10 9 Tf (x) Tj ET Q");
    EXPECT_EQ(written(form->object(u"BBox"_s)), u"[ 100 200 200 250 ]"_s);
    // The box is in page coordinates, so the matrix moves its corner (100, 200) back to the
    // origin.
    EXPECT_EQ(written(form->object(u"Matrix"_s)), u"[ 1 0 0 1 -100 -200 ]"_s);
    const auto fonts = form->dictionaryFor(u"Resources"_s)->dictionaryFor(u"Font"_s);
    ASSERT_TRUE(fonts);
    // F1 is renamed, not copied: its old key is gone, and the new key still leads to Helvetica.
    EXPECT_EQ(fonts->dictionaryValue().keys(), QStringList({u"F10"_s, u"FVFont"_s}));
    EXPECT_EQ(fonts->dictionaryFor(u"FVFont"_s)->nameFor(u"BaseFont"_s)->stringValue(), u"Helvetica"_s);
    EXPECT_EQ(box->subobjects().size(), 2);
    // Without a font operator the drawing still becomes the appearance.
    box->setDocument(drawnPage("0 0 1 rg 0 0 10 10 re f"));
    ASSERT_TRUE(box->updateText(QString(), u"Helvetica"_s, 12));
    // No font is used, so the form's resources get no /Font entry.
    EXPECT_FALSE(box->annotDict()->dictionaryFor(u"AP"_s)->streamFor(u"N"_s)->dictionaryFor(u"Resources"_s)->object(u"Font"_s));
}

TEST(QBPDFAnnotationCallout, PlacingWritesInsetsAndTheLeaderLine)
{
    const auto document = annotatedDocument({});
    const auto callout = QBPDFAnnotationCallout::annotationWithContents(u"c"_s, QRectF(10, 20, 200, 100), u"me"_s,
                                                                       document->pages().first(), std::nullopt);
    // Until it is placed, the line has its three points on the rectangle's corner.
    EXPECT_EQ(entry(callout, u"CL"_s), u"[ 10 20 10 20 10 20 ]"_s);
    EXPECT_EQ(entry(callout, u"RD"_s), u"[ 0 0 0 0 ]"_s);
    EXPECT_EQ(entry(callout, u"IT"_s), u"/FreeTextCallout"_s);
    EXPECT_EQ(callout->lineEnding(), u"OpenArrow"_s);
    EXPECT_EQ(textEntry(callout, u"Subj"_s), u"Callout"_s);

    callout->setBounds(QRectF(0, 0, 200, 100), QRectF(10, 5, 150, 80), QPointF(5, 50), QPointF(1, 2));
    // The insets are left, bottom, right and top: 10, 5, 200 - 160 = 40 and 100 - 85 = 15. The
    // text rectangle is worked out again from them.
    EXPECT_EQ(entry(callout, u"RD"_s), u"[ 10 5 40 15 ]"_s);
    EXPECT_EQ(callout->textRect(), QRectF(10, 5, 150, 80));
    // The order is arrow point, knee, end at the box. The knee (5, 50) is left of the text, so the
    // line ends halfway up its left side, at (10, 5 + 80 / 2).
    EXPECT_EQ(entry(callout, u"CL"_s), u"[ 1 2 5 50 10 45 ]"_s);
    EXPECT_EQ(callout->kneePoint(), QPointF(5, 50));

    // The box spans 10 to 110 across and 10 to 60 upwards, since PDF's y axis points up. A point
    // inside it, as in the last check, falls through to the right side.
    const QRectF box(10, 10, 100, 50);
    // Above wins over left; then left, below, right.
    EXPECT_EQ(QBPDFAnnotationCallout::endPointFromTextRect(box, QPointF(0, 70)), QPointF(60, 60));
    EXPECT_EQ(QBPDFAnnotationCallout::endPointFromTextRect(box, QPointF(0, 30)), QPointF(10, 35));
    EXPECT_EQ(QBPDFAnnotationCallout::endPointFromTextRect(box, QPointF(50, 0)), QPointF(60, 10));
    EXPECT_EQ(QBPDFAnnotationCallout::endPointFromTextRect(box, QPointF(50, 30)), QPointF(110, 35));
}

TEST(QBPDFAnnotationCallout, OnlyAThreePointLineHasAKnee)
{
    const auto callout = firstBox<QBPDFAnnotationCallout>(
        "<< /Type /Annot /Subtype /FreeText /IT /FreeTextCallout /Rect [0 0 100 50] /CL [1 1 30 40] /RD [1 2 3]"
        " /BE << /S /C /I 1 >> >>");
    ASSERT_TRUE(callout);
    EXPECT_FALSE(callout->hasKneePoint());
    EXPECT_EQ(callout->arrowEnd(), QPointF(30, 40));
    EXPECT_EQ(callout->lineEnding(), u"None"_s);
    // /RD has three numbers instead of four, so it is ignored and the text fills the whole
    // rectangle.
    EXPECT_EQ(callout->textRect(), QRectF(0, 0, 100, 50));
    // Moving keeps two points, even where the (1, 1) of a missing point would look like one.
    callout->moveArrowPointsBy(5, 5);
    EXPECT_EQ(entry(callout, u"CL"_s), u"[ 6 6 35 45 ]"_s);
    const auto copied = std::dynamic_pointer_cast<QBPDFAnnotationCallout>(callout->copy());
    ASSERT_TRUE(copied);
    EXPECT_EQ(entry(copied, u"CL"_s), u"[ 6 6 35 45 ]"_s);
    // The copy keeps the moved line but not the cloud border.
    EXPECT_EQ(entry(copied, u"BE"_s), u"(none)"_s);
    copied->setKneePoint(QPointF(20, 20));
    // Setting a knee puts it between the two points, making the line a three-point one; moving the
    // arrow end afterwards leaves the knee where it is.
    EXPECT_EQ(entry(copied, u"CL"_s), u"[ 6 6 20 20 35 45 ]"_s);
    copied->setArrowEnd(QPointF(50, 50));
    EXPECT_EQ(copied->arrowEnd(), QPointF(50, 50));
    EXPECT_EQ(copied->kneePoint(), QPointF(20, 20));

    const auto plain = firstBox("<< /Type /Annot /Subtype /FreeText /IT /FreeText /Rect [0 0 100 50] >>");
    ASSERT_TRUE(plain);
    // /IT decides the class: an ordinary /FreeText intent gives a text box that is not a callout.
    EXPECT_FALSE(std::dynamic_pointer_cast<QBPDFAnnotationCallout>(plain));
}
