#include "annotations/ObjectRegistrar.h"
#include "support/PdfBuilder.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>

#include <gtest/gtest.h>

// Objects made in memory one after another, each let go once registered: the allocator hands
// the next one the address of the last, which must not give it the last one's number.
TEST(ObjectRegistrar, ObjectsMadeAfterOthersWereLetGoTakeNumbersOfTheirOwn)
{
    const auto document = QBPDFDocument::initWithData(PdfBuilder::withPages(1).build());
    ASSERT_TRUE(document);
    qbpdf::ObjectRegistrar registrar(document);
    QSet<quint32> numbers;
    for (int i = 0; i < 8; ++i) {
        const QBPDFObjectPtr registered = registrar.registered(QBPDFMakeReference(QBPDFMakeDictionary({})));
        ASSERT_TRUE(registered);
        numbers.insert(registered->objectNumber());
    }
    EXPECT_EQ(numbers.size(), 8);
}
