#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "document/QBPDFDocumentDetail.h"
#include "support/LogCapture.h"
#include "support/PdfBuilder.h"

#include <gtest/gtest.h>

namespace {

// Large enough for the threads that parse a tree's kids ahead of its walk, at both levels.
constexpr int kTopPages = 100;
constexpr int kNestedPages = 70;
constexpr quint32 kFirstPage = 10;

// A kid whose Type only a parse reads: it is kept in object 9.
constexpr int kIndirectTypePage = 6;

QByteArray page(int index, quint32 parent)
{
    const QByteArray type = index == kIndirectTypePage ? "/Type 9 0 R" : "/Type /Page";
    return "<< " + type + " /Parent " + QByteArray::number(parent) + " 0 R /MediaBox [0 0 " + QByteArray::number(100 + index)
           + " 200] >>";
}

// Pages and a nested node kept in an object stream, a page in the file, and a kid that is no
// page at the end: the kids the threads parse and those the walk reads itself, in one order.
QByteArray mixedTree()
{
    PdfBuilder pdf;
    pdf.setXrefForm(PdfBuilder::XrefForm::Stream);
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(9, "/Page");
    QByteArray topKids, nestedKids;
    quint32 number = kFirstPage;
    for (int index = 0; index < kTopPages; ++index, ++number) {
        pdf.setCompressed(number, page(index, 2));
        topKids += QByteArray::number(number) + " 0 R ";
    }
    for (int index = kTopPages; index < kTopPages + kNestedPages; ++index, ++number) {
        pdf.setCompressed(number, page(index, 3));
        nestedKids += QByteArray::number(number) + " 0 R ";
    }
    const quint32 inFile = number;
    pdf.set(inFile, page(kTopPages + kNestedPages, 2));
    pdf.setCompressed(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.setCompressed(3, "<< /Type /Pages /Parent 2 0 R /Count " + QByteArray::number(kNestedPages) + " /Kids [" + nestedKids + "] >>");
    pdf.set(2, "<< /Type /Pages /Count " + QByteArray::number(kTopPages + kNestedPages + 2) + " /Kids [" + topKids + "3 0 R "
                   + QByteArray::number(inFile) + " 0 R 4 0 R] >>");
    return pdf.build();
}

} // namespace

TEST(PageTreeReadAhead, PagesParsedAheadAreTheStoresObjectsInTreeOrderWithTheirParents)
{
    LogCapture log;
    // Normalising rotation on open reads every page of a smaller document.
    const auto document = QBPDFDocument::initWithData(mixedTree(), {{QBPDFDocumentOptionNoRemoveRotationKey, true}});
    ASSERT_TRUE(document);
    const auto pages = document->pages();
    ASSERT_EQ(pages.size(), kTopPages + kNestedPages + 2);
    // The pages are found by their references: their dictionaries are not read into the store
    // until first used, not even the one whose Type only a parse reads (the first is read for
    // its flags, the one in the file for the boxes of the page standing in for the kid after it).
    for (int index = 1; index < kTopPages + kNestedPages; ++index)
        EXPECT_TRUE(qbpdf::documentDetail(*document).isUnreadObject(pages.at(index)->objectNumber(), 0)) << index;
    const auto nested = document->objectWithNumber(3, 0, true);
    for (int index = 0; index <= kTopPages + kNestedPages; ++index) {
        SCOPED_TRACE(index);
        const auto dictionary = pages.at(index)->pageDictionary();
        ASSERT_TRUE(dictionary);
        EXPECT_EQ(pages.at(index)->mediaBox().width(), 100 + index);
        // Registered in the store as the object the page's number names.
        EXPECT_EQ(document->objectWithNumber(dictionary->objectNumber(), 0, true), dictionary);
        const bool inNestedNode = index >= kTopPages && index < kTopPages + kNestedPages;
        EXPECT_EQ(dictionary->object(QStringLiteral("Parent")), inNestedNode ? nested : document->objectWithNumber(2, 0, true));
    }
    // The kid that is no page stands in as a page of the last page's size.
    EXPECT_EQ(pages.last()->mediaBox().width(), 100 + kTopPages + kNestedPages);
    EXPECT_TRUE(log.contains(QStringLiteral("Expected Page or Pages object, found: Font")));
}

// Kids in object streams that name one page twice, and a kid whose text does not parse: the
// page named twice is one dictionary, the store's, and the broken kid is reported once.
TEST(PageTreeReadAhead, APageNamedTwiceIsOneObjectAndABrokenKidIsReportedOnce)
{
    constexpr int kKids = 80;
    constexpr int kRepeated = 5;
    constexpr int kRepeatedAgain = 40;
    constexpr int kBroken = 60;
    PdfBuilder pdf;
    pdf.setXrefForm(PdfBuilder::XrefForm::Stream);
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    for (int index = 0; index < kKids; ++index) {
        const quint32 number = kFirstPage + quint32(index == kRepeatedAgain ? kRepeated : index);
        if (index == kBroken)
            pdf.setCompressed(number, ")");
        else if (index != kRepeatedAgain)
            pdf.setCompressed(number, page(index, 2));
        kids += QByteArray::number(number) + " 0 R ";
    }
    pdf.set(2, "<< /Type /Pages /Count " + QByteArray::number(kKids) + " /Kids [" + kids + "] >>");
    LogCapture log;
    const auto document = QBPDFDocument::initWithData(pdf.build(), {{QBPDFDocumentOptionNoRemoveRotationKey, true}});
    ASSERT_TRUE(document);
    const auto pages = document->pages();
    ASSERT_EQ(pages.size(), kKids);
    const auto repeated = pages.at(kRepeated)->pageDictionary();
    EXPECT_EQ(pages.at(kRepeatedAgain)->pageDictionary(), repeated);
    EXPECT_EQ(document->objectWithNumber(kFirstPage + kRepeated, 0, true), repeated);
    EXPECT_EQ(log.lines().filter(QStringLiteral("Unable to resolve object %1 0").arg(kFirstPage + kBroken)).size(), 1) << log.lines().join(QStringLiteral("\n")).toStdString();
}
