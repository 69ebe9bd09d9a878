/*
 * Checks how widgets listed on pages are told from other annotations and which of them end up as
 * form fields in a saved file. Most tests build a small PDF from numbered objects, open it, save
 * it as an updated document and then reopen the saved bytes to read the form's field names and a
 * page's annotation count. Links are written with unusual spacing, so finding the same bytes in
 * the saved file shows that their text was copied and not written anew.
 */
#include <QBPDFKit/annotations/AnnotationPlacement.h>
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetText.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/PdfBuilder.h"
#include "writer/ListedWidgets.h"
#include "writer/SourceScans.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Reopens the saved bytes and reads /T of each entry of the form's /Fields array, in array order,
// without descending into child fields. Bytes that do not open, a missing form and a missing array
// all give an empty list.
QStringList fieldNamesOf(const QByteArray &saved)
{
    const auto document = QBPDFDocument::initWithData(saved, {});
    const auto form = document ? document->rootObject()->dictionaryFor(u"AcroForm"_s) : nullptr;
    const auto fields = form ? form->arrayFor(u"Fields"_s) : nullptr;
    QStringList names;
    for (const QBPDFObjectPtr &field : fields ? fields->arrayValue() : QBPDFArrayList())
        names.append(QBPDFStringValueOf(field->resolvedDictionary()->object(u"T"_s)));
    return names;
}

// Gives -1 when the file does not open or the page has no /Annots, which keeps both apart from an
// empty array's 0. The index counts pages from 0 and must exist.
qsizetype annotationCountOfPage(const QByteArray &saved, qsizetype index)
{
    const auto document = QBPDFDocument::initWithData(saved, {});
    const auto annots = document ? document->pages().at(index)->pageDictionary()->arrayFor(u"Annots"_s) : nullptr;
    return annots ? annots->count() : -1;
}

}

TEST(ListedWidgets, TextThatCannotMakeAWidgetIsToldApart)
{
    const struct {
        QByteArrayView text;
        // False is a firm answer, true only a doubt: a text cut short or a subtype given by
        // reference must come out true, or a real widget could be passed over.
        bool mayBeWidget;
    } cases[] = {
        {"<< /Type /Annot /Subtype /Link /Rect [ 0 0 1 1 ] >>", false},
        {"<< /Type /Annot /Subtype\n/Text /Popup 12 0 R >>", false},
        {"<< /Type /Annot /Rect [ 0 0 1 1 ] >>", false},
        {"<< /Type /Annot /Subtype /Widget >>", true},
        {"<</Subtype/Widget>>", true},
        // A name may spell Widget with escapes, a subtype may stand elsewhere.
        {"<< /Subtype /W#69dget >>", true},
        {"<< /Subtype 12 0 R >>", true},
        {"<< /Subtype /Link /A << /Subtype 12 0 R >> >>", true},
        {"<< /Subtype", true},
        // Only a doubt costs a parse: a text that mentions a widget is looked at.
        {"<< /Subtype /Text /Contents (Widget) >>", true},
    };
    for (const auto &example : cases)
        EXPECT_EQ(qbpdf::textMayNameWidget(example.text), example.mayBeWidget) << example.text.data();
}

TEST(ListedWidgets, WidgetsOutsideTheFormJoinItAndOtherAnnotationsStayUnread)
{
    PdfBuilder pdf = PdfBuilder::withPages(2);
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [ 30 0 R ] >> >>");
    // The second page is object 6 with its contents in 7. It lists the link first, then the stray
    // widget, then the form's own, so the order on the page differs from that of the fields.
    pdf.set(6, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 612 792 ] /Contents 7 0 R "
               "/Annots [ 42 0 R 40 0 R 30 0 R ] >>");
    pdf.set(30, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (form) /Rect [ 50 50 150 70 ] >>");
    // A widget the form's fields do not reach.
    pdf.set(40, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (stray) /Rect [ 50 80 150 100 ] >>");
    pdf.set(42, "<</Type/Annot   /Subtype/Link /Rect[0 0 10 10]>>");
    const auto document = QBPDFDocument::initWithData(pdf.build(), {});
    ASSERT_TRUE(document);
    qbpdf::SourceScans scans(document);
    qbpdf::ListedWidgets listed(document, scans);
    // The form's widget and the stray one count, the link does not.
    EXPECT_EQ(listed.of(document->pages().at(1)).size(), 2);
    // Asked before the save, so the answer concerns the survey alone.
    EXPECT_TRUE(qbpdf::documentDetail(*document).isUnreadObject(42, 0)) << "the link was parsed to be told apart";
    const QByteArray saved = document->dataRepresentationForUpdatedDocument();
    // The field already in the form keeps its place and the stray one is appended, although the
    // page lists them the other way round.
    EXPECT_EQ(fieldNamesOf(saved), (QStringList{u"form"_s, u"stray"_s}));
    EXPECT_EQ(annotationCountOfPage(saved, 1), 3);
    // The link was never parsed: the save copies its text as it was.
    EXPECT_TRUE(saved.contains("<</Type/Annot   /Subtype/Link /Rect[0 0 10 10]>>"));
}

// A name may spell its letters as #xx escapes: "/W#69dget" is "/Widget", its field stays.
TEST(ListedWidgets, AWidgetWhoseSubtypeIsEscapedStaysAField)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [ 30 0 R ] >> >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 612 792 ] /Contents 5 0 R /Annots [ 30 0 R ] >>");
    pdf.set(30, "<< /Type /Annot /Subtype /W#69dget /FT /Tx /T (escaped) /Rect [ 50 50 150 70 ] >>");
    const auto document = QBPDFDocument::initWithData(pdf.build(), {});
    ASSERT_TRUE(document);
    // The subtype has to be compared after its escape is decoded: #69 is the letter i.
    EXPECT_EQ(document->allWidgets().size(), 1);
    EXPECT_EQ(fieldNamesOf(document->dataRepresentationForUpdatedDocument()), QStringList{u"escaped"_s});
}

TEST(ListedWidgets, WithoutAFormOnlyWidgetsOfThisSessionMakeOne)
{
    // The catalog has no /AcroForm here, and the widget from the file sits on the second page
    // while the new one goes on the first.
    PdfBuilder pdf = PdfBuilder::withPages(2);
    pdf.set(6, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 612 792 ] /Contents 7 0 R /Annots [ 40 0 R ] >>");
    pdf.set(40, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (stray) /Rect [ 50 80 150 100 ] >>");
    const auto document = QBPDFDocument::initWithData(pdf.build(), {});
    ASSERT_TRUE(document);
    const auto page = document->pages().first();
    page->processAnnotations();
    const auto widget = QBPDFAnnotationWidgetText::init();
    widget->setLocation(QPointF(50, 200));
    widget->setSize(QSizeF(100, 20));
    widget->setFieldName(u"new"_s);
    qbpdf::addAnnotationToPage(widget, page);
    const QByteArray saved = document->dataRepresentationForUpdatedDocument();
    // The file's own widget does not become a field, yet the next check shows that it stays in its
    // page's annotations.
    EXPECT_EQ(fieldNamesOf(saved), QStringList{u"new"_s});
    EXPECT_EQ(annotationCountOfPage(saved, 1), 1);
}

// Many annotations are parsed ahead on several threads: the survey still finds every widget of
// the form in page order, and links stay unread.
TEST(ListedWidgets, ManyAnnotationsGiveEveryWidgetInPageOrder)
{
    constexpr int kPages = 2;
    constexpr int kWidgetsPerPage = 60;
    PdfBuilder pdf = PdfBuilder::withPages(kPages);
    QByteArray fields;
    QStringList expected;
    // Objects are numbered in pairs from 100, a widget at the even number and a link at the odd
    // one after it, clear of the page objects below.
    quint32 number = 100;
    for (int page = 0; page < kPages; ++page) {
        QByteArray annots;
        for (int w = 0; w < kWidgetsPerPage; ++w) {
            const QByteArray name = "f" + QByteArray::number(page) + "_" + QByteArray::number(w);
            pdf.set(number, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + name + ") /Rect [ 0 0 10 10 ] >>");
            // The object number inside /Rect makes each link's text unique. The first pair has
            // number 100, so its link reads "[0 0 100 10]", the text looked for at the end.
            pdf.set(number + 1, "<</Type/Annot   /Subtype/Link /Rect[0 0 " + QByteArray::number(number) + " 10]>>");
            annots += QByteArray::number(number) + " 0 R " + QByteArray::number(number + 1) + " 0 R ";
            fields += QByteArray::number(number) + " 0 R ";
            expected.append(QString::fromLatin1(name));
            number += 2;
        }
        // Page 0 is object 4 with contents 5, page 1 is object 6 with contents 7.
        pdf.set(quint32(4 + 2 * page), "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 612 792 ] /Contents "
                                           + QByteArray::number(5 + 2 * page) + " 0 R /Annots [ " + annots + "] >>");
    }
    // Written after the loops, because the field references are complete only then.
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [ " + fields + "] >> >>");
    const auto document = QBPDFDocument::initWithData(pdf.build(), {});
    ASSERT_TRUE(document);
    const QByteArray saved = document->dataRepresentationForUpdatedDocument();
    // The names run from f0_0 to f0_59 and on from f1_0 to f1_59, so a widget lost or moved by the
    // parallel parsing shows up as a different list.
    EXPECT_EQ(fieldNamesOf(saved), expected);
    EXPECT_EQ(annotationCountOfPage(saved, 1), 2 * kWidgetsPerPage);
    EXPECT_TRUE(saved.contains("<</Type/Annot   /Subtype/Link /Rect[0 0 100 10]>>"));
}
