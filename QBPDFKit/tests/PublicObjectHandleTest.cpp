// Objects made for a document by an outside user: only public headers and public calls.
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>

#include <gtest/gtest.h>

namespace {

// A dictionary /Value `value` registered as object `number` of `document`.
std::shared_ptr<QBPDFObjectDictionary> storeDictionary(const std::shared_ptr<QBPDFDocument> &document, quint32 number,
                                                       qint64 value)
{
    const auto dictionary =
        QBPDFMakeDictionaryWithID({{QStringLiteral("Value"), QBPDFMakeInteger(value)}}, document->objectHolder(), number, 0);
    document->setObject(dictionary, number, 0);
    return dictionary;
}

} // namespace

TEST(PublicObjectHandle, ObjectsMadeForADocumentBelongToItAndResolveItsReferencesOnly)
{
    const auto first = QBPDFDocument::create();
    const auto second = QBPDFDocument::create();
    const auto ofFirst = storeDictionary(first, 1, 10);
    storeDictionary(second, 1, 20);

    EXPECT_EQ(ofFirst->document(), first);
    EXPECT_EQ(first->objectHolder(), first->objectHolder());
    EXPECT_NE(first->objectHolder(), second->objectHolder());

    // The same number resolves in the document the reference was made for.
    EXPECT_EQ(QBPDFMakeReferenceWithID(first->objectHolder(), 1, 0)->integerFor(QStringLiteral("Value")), 10);
    EXPECT_EQ(QBPDFMakeReferenceWithID(second->objectHolder(), 1, 0)->integerFor(QStringLiteral("Value")), 20);
    EXPECT_EQ(QBPDFMakeReferenceWithID(first->objectHolder(), 2, 0)->resolvedObject(), nullptr);

    // A copy for the other document belongs to it.
    const auto copied = ofFirst->copyWithDocument(second->objectHolder(), 3, 0);
    EXPECT_EQ(copied->document(), second);
    EXPECT_EQ(copied->objectNumber(), 3u);
}

TEST(PublicObjectHandle, TheHandleKeepsItsDocumentAliveAndObjectsDoNot)
{
    auto document = QBPDFDocument::create();
    const auto dictionary = storeDictionary(document, 1, 10);
    const std::weak_ptr<QBPDFDocument> watched = document;
    auto handle = document->objectHolder();
    document.reset();
    EXPECT_FALSE(watched.expired());
    handle.reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(dictionary->document(), nullptr);
}
