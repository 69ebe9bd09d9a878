/*
 * Checks that indirect objects holding equal names stay separate although names are interned. A
 * small document gives two numbers the same name; they are looked up by number, compared with the
 * interned name and then found again in the rewritten file.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include "support/PdfBuilder.h"

#include <gtest/gtest.h>

// Two indirect objects whose value is the same name: each keeps its own number, and the
// process-wide interned name takes neither.
TEST(QBPDFIndirectName, EachIndirectNameKeepsItsNumberAndTheInternedNameNone)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(20, "/DeviceGray");
    pdf.set(21, "/DeviceGray");
    // The trailer refers to both objects, so neither is left unreferenced in the document.
    pdf.setTrailer("/Root 1 0 R /Info << /A 20 0 R /B 21 0 R >>");
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);
    const QBPDFObjectPtr first = document->objectWithNumber(20, 0, true);
    const QBPDFObjectPtr second = document->objectWithNumber(21, 0, true);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->objectNumber(), 20u);
    EXPECT_EQ(second->objectNumber(), 21u);
    EXPECT_EQ(QBPDFMakeName(QStringLiteral("DeviceGray"))->objectNumber(), 0u);
    // A copy drops the number.
    EXPECT_EQ(first->copy(), QBPDFMakeName(QStringLiteral("DeviceGray"))) << "a copy is the interned name";

    const QByteArray rewrite = document->changedDocData();
    EXPECT_TRUE(rewrite.contains("20 0 obj\n/DeviceGray\nendobj"));
    EXPECT_TRUE(rewrite.contains("21 0 obj\n/DeviceGray\nendobj"));
}
