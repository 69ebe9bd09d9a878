#include <QBPDFKit/annotations/QBPDFAnnotationStamp.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/platform/PlatformFont.h>
#include "platform/PlatformPDFContext.h"
#include "support/LogCapture.h"
#include "support/PdfBuilder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Qt ends the process when fonts are measured or text is drawn outside a GUI application: the
// engine reads, extracts text and saves there, and declines, with a log line, what needs one.
namespace {

// Helvetica by its standard name, and again with its own encoding differences and no widths,
// which would be measured with an installed font.
QByteArray twoFontFixture()
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 3 0 R /F2 6 0 R >> >> "
               "/Contents 5 0 R >>");
    pdf.setStream(5, "", "BT /F1 12 Tf 10 150 Td (Hello world) Tj ET BT /F2 12 Tf 10 100 Td (Second line) Tj ET");
    pdf.set(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold "
               "/Encoding << /Differences [65 /A /B] >> >>");
    return pdf.build();
}

std::shared_ptr<QBPDFPage> preparedFirstPage(const std::shared_ptr<QBPDFDocument> &document)
{
    if (!document || document->pages().isEmpty())
        return nullptr;
    const auto page = document->pages().first();
    page->prepareForSelection();
    return page;
}

} // namespace

TEST(CoreApplication, OpensReadsTextAndSaves)
{
    const auto document = QBPDFDocument::initWithData(twoFontFixture());
    const auto page = preparedFirstPage(document);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->pageString().contains(u"Hello world"_s)) << qPrintable(page->pageString());
    EXPECT_TRUE(page->pageString().contains(u"Second line"_s)) << qPrintable(page->pageString());

    const auto reopened = preparedFirstPage(QBPDFDocument::initWithData(document->changedDocData()));
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->pageString(), page->pageString());
}

TEST(CoreApplication, WhatNeedsAGuiApplicationIsDeclinedWithALogLine)
{
    LogCapture log;

    qbpdf::PlatformPDFContext context;
    context.beginPage(QRectF(0, 0, 100, 100)).drawText(QPointF(10, 10), u"drawn"_s);
    context.endPage();
    EXPECT_TRUE(context.close().isEmpty());
    EXPECT_TRUE(log.contains(u"PDF drawing needs a GUI application"_s)) << qPrintable(log.lines().join(u'\n'));

    // Installed fonts are still found by name; only their metrics need the GUI application
    // (the log says so once per process).
    const auto helvetica = qbpdf::PlatformFont::fontWithName(u"Helvetica"_s, 12);
    ASSERT_TRUE(helvetica);
    EXPECT_FALSE(helvetica->familyName().isEmpty());
    EXPECT_EQ(helvetica->advance(u"width"_s), 0);
    EXPECT_FALSE(qbpdf::PlatformFont::systemFont(12).familyName().isEmpty());

    const auto document = QBPDFDocument::initWithData(twoFontFixture());
    const auto page = preparedFirstPage(document);
    ASSERT_TRUE(page);
    const auto stamp = QBPDFAnnotationStamp::annotationWithContents({}, QRectF(10, 20, 0, 0), 13, u"A"_s, page);
    ASSERT_TRUE(stamp);
    EXPECT_FALSE(stamp->annotDict()->dictionaryFor(u"AP"_s));
    EXPECT_TRUE(log.contains(u"Skipping the stamp drawing: drawing needs a GUI application"_s));

    // Text in letters the page's font lacks would be drawn by the platform: declined. Letters
    // the page's font has are still set in it.
    const qsizetype at = page->pageString().indexOf(u"world"_s);
    ASSERT_GE(at, 0);
    QMap<QString, QBPDFObjectPtr> fonts;
    EXPECT_FALSE(page->contentDataForReplacement(u"\u03B8\u03AD\u03C1\u03B5"_s, qbpdf::Range{at, 5}, &fonts));
    EXPECT_TRUE(page->contentDataForReplacement(u"there"_s, qbpdf::Range{at, 5}, &fonts));
}
