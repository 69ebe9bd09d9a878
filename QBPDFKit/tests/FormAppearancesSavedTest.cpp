/*
 * Fills form fields in small documents built in place, saves them and has outside tools judge the
 * saved bytes: qpdf for the structure and the field data, pdftoppm for the pixels of the page. A
 * text field is given a drawing of its value, then its font, colour and value, and is stored
 * before the document is turned into bytes; the push button is only given its export value. A tool
 * that cannot be run ends the test as skipped, not failed.
 */
#include "support/AnnotatedPdf.h"
#include "support/RenderedPage.h"
#include "support/ToolRun.h"
#include "platform/PlatformPDFContext.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButton.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetText.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QPainter>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The application's drawing of a text field's value: black text on a page of the field's size.
QByteArray drawnText(QSizeF size, const QString &text)
{
    qbpdf::PlatformPDFContext context;
    QPainter &painter = context.beginPage(QRectF(QPointF(0, 0), size));
    QFont font(u"Helvetica"_s);
    font.setPointSizeF(14);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The rectangle starts 2 points in from the left edge, which leaves a small margin; the text
    // is centred in height only.
    painter.drawText(QRectF(QPointF(2, 0), size), Qt::AlignLeft | Qt::AlignVCenter, text);
    context.endPage();
    return context.close();
}

}

TEST(FormAppearancesSaved, RebuiltTextFieldAndDrawnPushButtonStayValidAndRender)
{
    // Object 21 is a push button because its Ff of 65536 is 1 << 16, the push button flag; without
    // it a Btn field is a check box.
    const auto document = annotatedDocument(
        "[20 0 R 21 0 R]",
        {{20, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [100 600 300 630] /DA (0 g /Helv 12 Tf) /P 4 0 R >>"},
         {21, "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (go) /Rect [100 500 200 530] /MK << /CA (Go) >> /P 4 0 R >>"}},
        1, "/AcroForm << /Fields [20 0 R 21 0 R] /DA (0 g /Helv 12 Tf) >>");
    const auto widgets = document->allWidgets();
    ASSERT_EQ(widgets.size(), 2);
    const auto text = std::dynamic_pointer_cast<QBPDFAnnotationWidgetText>(widgets[0]);
    const auto button = std::dynamic_pointer_cast<QBPDFAnnotationWidgetButton>(widgets[1]);
    // A null here means that a field was read as another widget class than its FT and Ff call for.
    ASSERT_TRUE(text && button);
    // The drawing has the size of the field's own rectangle, 200 by 30 points here.
    text->setDocument(QBPDFDocument::initWithData(drawnText(text->size(), u"Hello"_s)));
    text->getFontNameAndSizeAndColor();
    ASSERT_TRUE(text->updateTextColor(QBPDFColor::blackColor(), QString(), 12, u"Hello"_s));
    text->storeField();
    button->setExportValue(u"Go"_s);
    button->storeField();
    const QByteArray saved = document->dataRepresentationForUpdatedDocument();

    const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, saved);
    // The skip leaves the test at once, so without qpdf the rendering further down is not checked
    // either.
    if (!check)
        GTEST_SKIP() << "qpdf missing";
    EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    EXPECT_FALSE(check->output.contains("WARNING")) << check->output.constData();
    const auto json = runTool(u"qpdf"_s, {u"--json"_s, u"--json-key=acroform"_s, u"{in}"_s}, saved);
    ASSERT_TRUE(json);
    EXPECT_TRUE(json->output.contains("\"fullname\": \"name\"")) << json->output.constData();
    EXPECT_TRUE(json->output.contains("\"fullname\": \"go\""));
    // qpdf's JSON puts "u:" before text strings, so this finds the value itself and not just the
    // word somewhere in the output.
    EXPECT_TRUE(json->output.contains("u:Hello"));

    const auto image = renderedFirstPage(saved);
    if (!image)
        GTEST_SKIP() << "pdftoppm missing";
    ASSERT_FALSE(image->isNull());
    // Page y runs up from the bottom (792 high); images run down.
    EXPECT_GT(darkPixels(*image, QRect(100, 792 - 630, 200, 30)), 20);
    // The middle of the button, where its caption belongs: x 130 to 170 of 100 to 200, and page y
    // 525 down to 505 of 530 to 500. Staying off the edges keeps a border from being counted as
    // text.
    EXPECT_GT(darkPixels(*image, QRect(130, 792 - 525, 40, 20)), 10);
    // An area to the right of both fields, which end at x 300 and 200, must stay empty: nothing
    // may be drawn outside the rectangles.
    EXPECT_EQ(darkPixels(*image, QRect(320, 100, 200, 300)), 0);
}

// Readers asked to make the looks would redraw the raw values over the drawn ones; the form stops
// asking only when every field's look is written and current.
TEST(FormAppearancesSaved, NeedAppearancesDroppedOnlyWhenEveryFieldIsDrawn)
{
    for (const bool drawSecond : {true, false}) {
        SCOPED_TRACE(drawSecond ? "both fields drawn" : "second field keeps its look from the file");
        const auto document = annotatedDocument(
            "[20 0 R 21 0 R]",
            {{20, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (a) /Rect [100 600 300 630] /DA (0 g /Helv 12 Tf) /P 4 0 R >>"},
             {21, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (b) /V (old) /Rect [100 500 300 530] /DA (0 g /Helv 12 Tf) "
                  "/AP << /N 22 0 R >> /P 4 0 R >>"},
             {22, "<< /Type /XObject /Subtype /Form /BBox [0 0 200 30] /Length 0 >>\nstream\n\nendstream"}},
            1, "/AcroForm << /Fields [20 0 R 21 0 R] /NeedAppearances true /DA (0 g /Helv 12 Tf) >>");
        const auto widgets = document->allWidgets();
        ASSERT_EQ(widgets.size(), 2);
        // With drawSecond false only the first widget is redrawn, and field b keeps the value and
        // the look it was read with.
        for (qsizetype i = 0; i < (drawSecond ? 2 : 1); ++i) {
            const auto text = std::dynamic_pointer_cast<QBPDFAnnotationWidgetText>(widgets[i]);
            ASSERT_TRUE(text);
            text->setDocument(QBPDFDocument::initWithData(drawnText(text->size(), u"Hello"_s)));
            text->getFontNameAndSizeAndColor();
            ASSERT_TRUE(text->updateTextColor(QBPDFColor::blackColor(), QString(), 12, u"Hello"_s));
            text->storeField();
        }
        const QByteArray saved = document->dataRepresentationForUpdatedDocument();
        const auto json = runTool(u"qpdf"_s, {u"--json"_s, u"--json-key=qpdf"_s, u"{in}"_s}, saved);
        if (!json)
            GTEST_SKIP() << "qpdf missing";
        // The flag has to be gone when both fields were drawn and still be there when one was not.
        EXPECT_EQ(json->output.contains("\"/NeedAppearances\": true"), !drawSecond) << json->output.constData();

        const auto image = renderedFirstPage(saved);
        if (!image)
            GTEST_SKIP() << "pdftoppm missing";
        EXPECT_GT(darkPixels(*image, QRect(100, 792 - 630, 200, 30)), 20);
        // The look that field b has in the file is a form with an empty stream, so there is ink to
        // look for only when the test drew the field itself.
        if (drawSecond)
            EXPECT_GT(darkPixels(*image, QRect(100, 792 - 530, 200, 30)), 20);
    }
}
