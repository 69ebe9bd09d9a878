/*
 * Exercises the table that maps object numbers and generations to entries, and the references that
 * read from it and fill it. An entry is itself a reference: objectWithNumber returns it as it is
 * when its last argument is false and the object it points at when true, parsing the object on
 * first need. The store is reached through a document, except in the batch test, which drives one
 * directly. Several tests share a small file text whose objects cover equal and differing
 * spellings, a missing target, self references and an object that can't be parsed.
 */
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "objects/ObjectStore.h"
#include "support/LogCapture.h"
#include "support/ParallelChunks.h"
#include "support/ParseSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

QList<quint32> numbersOf(const QBPDFArrayList &objects)
{
    QList<quint32> numbers;
    for (const QBPDFObjectPtr &object : objects)
        numbers.append(object->objectNumber());
    return numbers;
}

// An object holds its document weakly through the document's private part; a holder taken
// from the object shares the document's ownership, so the document lives while it is held.
TEST(QBPDFObjectStore, ObjectsReachTheirDocumentThroughItsOwnOwnership)
{
    auto document = QBPDFDocument::create();
    const std::weak_ptr<QBPDFDocument> watched = document;
    const auto number = QBPDFMakeIntegerWithID(7, qbpdf::objectHolder(document), 1, 0);
    EXPECT_EQ(number->document(), document);
    auto holder = number->holder();
    EXPECT_EQ(holder.get(), &qbpdf::documentDetail(*document));
    // The holder is now the last owner, so the document must outlive the test's own pointer to it.
    document.reset();
    ASSERT_FALSE(watched.expired());
    EXPECT_EQ(number->document(), watched.lock());
    // With the last owner gone the object stays usable, but its document and holder read as null.
    holder.reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(number->document(), nullptr);
    EXPECT_EQ(number->holder(), nullptr);
}

TEST(QBPDFObjectStore, Numbering)
{
    const auto document = QBPDFDocument::create();
    // An object set under number 0 is not registered. The count is the highest number plus one,
    // not how many objects there are: 10 gives 11, and adding 5 leaves it there.
    document->setObject(QBPDFMakeInteger(1), 0, 0);
    EXPECT_EQ(document->objectCount(), 0u);
    document->setObject(QBPDFMakeIntegerWithID(1, qbpdf::objectHolder(document), 10, 0), 10, 0);
    EXPECT_EQ(document->objectCount(), 11u);
    document->setObject(QBPDFMakeIntegerWithID(2, qbpdf::objectHolder(document), 5, 0), 5, 0);
    EXPECT_EQ(document->objectCount(), 11u);
    EXPECT_EQ(document->objectWithNumber(6, 0, true), nullptr);
    EXPECT_EQ(document->objectWithNumber(5, 7, false), nullptr);

    LogCapture log;
    // The object calls itself 7 but is stored under 9: the mismatch is logged, and the number
    // given in the call wins.
    document->setObject(QBPDFMakeIntegerWithID(3, qbpdf::objectHolder(document), 7, 0), 9, 0);
    EXPECT_TRUE(log.contains(QStringLiteral("Object does not have the expected object number value.")));
    EXPECT_EQ(document->objectWithNumber(9, 0, true)->longLongValue(), 3);
}

TEST(QBPDFObjectStore, ListingByGeneration)
{
    const auto document = QBPDFDocument::create();
    // Registered out of order, so that the sorted list 1, 2, 3 can't simply be the order of
    // insertion.
    for (quint32 number : {3u, 1u, 2u})
        document->setObject(QBPDFMakeIntegerWithID(number, qbpdf::objectHolder(document), number, 0), number, 0);
    // Object 2 now exists in generations 0 and 2. Generation 1 holds nothing, so it isn't listed.
    document->setObject(QBPDFMakeIntegerWithID(20, qbpdf::objectHolder(document), 2, 2), 2, 2);
    EXPECT_EQ(document->generations(), (QList<quint32>{0, 2}));
    EXPECT_EQ(numbersOf(document->objectsWithGeneration(0, true, false)), (QList<quint32>{1, 2, 3}));
    EXPECT_TRUE(document->objectsWithGeneration(5, true, true).isEmpty());
    const QBPDFArrayList newest = document->allObjectsSorted(true, true);
    ASSERT_EQ(newest.size(), 3);
    EXPECT_EQ(newest[1]->longLongValue(), 20); // generation 2 replaces generation 0
}

TEST(QBPDFObjectStore, ReloadAfterSave)
{
    const auto document = QBPDFDocument::create();
    document->setObject(QBPDFMakeIntegerWithID(1, qbpdf::objectHolder(document), 30, 0), 30, 0);
    // An empty list leaves the count at 31, while a list ending at 12 lowers it to 13.
    document->setObjects({});
    EXPECT_EQ(document->objectCount(), 31u);
    document->setObjects({QBPDFMakeIntegerWithID(1, qbpdf::objectHolder(document), 12, 0)});
    EXPECT_EQ(document->objectCount(), 13u); // lowered to the last number + 1
    // The count drops sooner than the entry: object 30 is outside it but still found here, and is
    // gone after the next reload.
    EXPECT_NE(document->objectWithNumber(30, 0, false), nullptr);
    document->setObjects({QBPDFMakeIntegerWithID(1, qbpdf::objectHolder(document), 1, 0), QBPDFMakeIntegerWithID(2, qbpdf::objectHolder(document), 2, 0)});
    EXPECT_EQ(document->objectWithNumber(30, 0, false), nullptr);
    EXPECT_EQ(document->objectCount(), 3u);
}

TEST(QBPDFObjectStore, RegisteringAReferenceDropsTheObject)
{
    const QByteArray file("4 0 obj 44 endobj\n");
    const auto document = documentWithObjects(file);
    document->setObject(QBPDFMakeIntegerWithID(1, qbpdf::objectHolder(document), 4, 0), 4, 0);
    EXPECT_EQ(document->objectWithNumber(4, 0, true)->longLongValue(), 1);
    // Offset 8 is where 44 starts, just past the text "4 0 obj" and a space. The reference takes
    // the place of the registered integer 1, so the next lookup parses the file instead.
    document->setObject(QBPDFObjectReference::referenceAtOffset(8, qbpdf::objectHolder(document), 4, 0, document->dataRepresentation()), 4, 0);
    EXPECT_EQ(document->objectWithNumber(4, 0, true)->longLongValue(), 44);
}

// A batch opened around a run gives each helper thread one of its own: nothing is registered
// while the run goes on. Batches ending on many threads at once either register at once or,
// finding the lock taken, leave their objects to the hand-over: once it ends, every object is
// registered.
TEST(QBPDFObjectStore, BatchesOnManyThreadsRegisterEveryObjectThroughAHandOver)
{
    const auto document = QBPDFDocument::create();
    constexpr quint32 kObjects = 6000;
    QBPDFArrayList objects;
    for (quint32 number = 1; number <= kObjects; ++number)
        objects.append(QBPDFMakeIntegerWithID(number, qbpdf::objectHolder(document), number, 0));
    qbpdf::ObjectStore store;
    std::atomic<int> registeredEarly = 0;
    {
        // Declared before the batch, so it is destroyed after it: the batch ends first, then the
        // hand-over registers what was left to it, all before the block is done.
        qbpdf::ObjectStore::HandOver handOver(store);
        const qbpdf::ObjectStore::RegistrationBatch batch(store, &handOver);
        qbpdf::ParallelChunks::run(kObjects, 4, [&](qsizetype begin, qsizetype end) {
            for (qsizetype k = begin; k < end; ++k) {
                // List index k holds object number k + 1. Reading the entry back at once has to
                // give null, as the object still waits in the thread's batch; each entry seen too
                // soon adds 1.
                store.setObject(objects.at(k), quint32(k + 1), 0);
                registeredEarly += store.fullReferenceWithNumber(quint32(k + 1), 0) != nullptr;
            }
        });
    }
    EXPECT_EQ(registeredEarly.load(), 0);
    for (quint32 number = 1; number <= kObjects; ++number) {
        const auto entry = store.fullReferenceWithNumber(number, 0);
        ASSERT_TRUE(entry) << number;
        EXPECT_EQ(entry->resolvedObject(), objects.at(number - 1)) << number;
    }
}

TEST(QBPDFObjectStore, OperationQueuesPerKey)
{
    const auto document = QBPDFDocument::create();
    EXPECT_EQ(document->operationQueueForKey(QStringLiteral("a")), document->operationQueueForKey(QStringLiteral("a")));
    EXPECT_NE(document->operationQueueForKey(QStringLiteral("a")), document->operationQueueForKey(QStringLiteral("b")));
}

// Object 6 spells its third reference with two spaces and also names 99, which doesn't exist;
// object 8 opens with a stray parenthesis, so its parse fails.
const QByteArray kFile("5 0 obj\n<< /A 1 >>\nendobj\n"
                       "6 0 obj\n[5 0 R 5 0 R 5  0 R 99 0 R]\nendobj\n"
                       "7 0 obj\n<< /Self 7  0 R /Same 7 0 R >>\nendobj\n"
                       "8 0 obj\n) garbage\nendobj\n");

TEST(QBPDFObjectReference, EqualTextSharesTheStoreEntry)
{
    const auto document = documentWithObjects(kFile);
    const QBPDFObjectPtr entry = document->objectWithNumber(5, 0, false);
    const QBPDFArrayList elements = document->objectWithNumber(6, 0, true)->arrayValue();
    ASSERT_EQ(elements.size(), 4);
    EXPECT_EQ(elements[0], entry);
    EXPECT_EQ(elements[1], entry);
    EXPECT_NE(elements[2], entry); // other spacing: a private reference with its own raw length
    EXPECT_EQ(elements[2]->rawLength(), 6u);
    EXPECT_FALSE(entry->isDirect());

    // Resolving the placeholder replaces the store's entry by one made from the target.
    const QBPDFObjectPtr target = elements[2]->resolvedObject();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->objectNumber(), 5u);
    EXPECT_FALSE(target->isDirect());
    // The replaced entry is still held by the array, so it must go on leading to the same target.
    EXPECT_EQ(entry->resolvedObject(), target);
    const QBPDFObjectPtr newEntry = document->objectWithNumber(5, 0, false);
    EXPECT_NE(newEntry, entry);
    EXPECT_EQ(newEntry->resolvedObject(), target);
    // References to the same object are equal whatever their spacing, but a reference doesn't
    // equal the object it points at.
    EXPECT_TRUE(std::static_pointer_cast<QBPDFObject>(elements[0])->isEqual(elements[2]));
    EXPECT_FALSE(std::static_pointer_cast<QBPDFObject>(elements[0])->isEqual(target));

    // An unknown number resolves to nothing, silently.
    LogCapture log;
    EXPECT_EQ(elements[3]->resolvedObject(), nullptr);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(QBPDFObjectReference, SelfReferenceInsideItsOwnObject)
{
    const auto document = documentWithObjects(kFile);
    const auto dictionary = std::static_pointer_cast<QBPDFObjectDictionary>(document->objectWithNumber(7, 0, true));
    // dictionaryValue hands out the stored reference, which still has to be resolved, while
    // object(key) resolves it itself. Both spellings lead back to the one dictionary.
    const QBPDFObjectPtr self = dictionary->dictionaryValue().value(QStringLiteral("Self"));
    EXPECT_EQ(self->resolvedObject(), dictionary);
    EXPECT_EQ(dictionary->object(QStringLiteral("Same")), dictionary);
}

TEST(QBPDFObjectReference, SelfReferenceWhileTheObjectIsBeingBuilt)
{
    // The stream's Length points at the stream itself: resolving it while the dictionary is
    // parsed meets the reference that is being resolved and ends without parsing again.
    const QByteArray file("9 0 obj\n<< /Length 9 0 R >>\nstream\nabc\nendstream\nendobj\n");
    const auto document = documentWithObjects(file);
    LogCapture log;
    const QBPDFObjectPtr stream = document->objectWithNumber(9, 0, true);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->objectType(), QBPDFObjectTypeStream);
    // The stream is still built, and a Length that leads to no number reads as 0.
    EXPECT_EQ(std::static_pointer_cast<QBPDFObject>(stream)->object(QStringLiteral("Length"))->longLongValue(), 0);
}

TEST(QBPDFObjectReference, FailedTargetIsParsedOnce)
{
    const auto document = documentWithObjects(kFile);
    const QBPDFObjectPtr entry = document->objectWithNumber(8, 0, false);
    LogCapture log;
    EXPECT_EQ(entry->resolvedObject(), nullptr);
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_EQ(entry->resolvedObject(), entry); // failed: answers itself, no second parse
    // A new reference to object 8 gets null and adds no log line, so the failure is remembered
    // outside the first reference too.
    EXPECT_EQ(QBPDFMakeReferenceWithID(qbpdf::objectHolder(document), 8, 0)->resolvedObject(), nullptr);
    EXPECT_EQ(log.lines().size(), 1);
}

TEST(QBPDFObjectReference, WrittenForms)
{
    const auto document = QBPDFDocument::create();
    const auto target = QBPDFMakeIntegerWithID(1, qbpdf::objectHolder(document), 12, 3);
    document->setObject(target, 12, 3);
    EXPECT_EQ(QBPDFMakeReference(target)->directObject(), QByteArray("12 3 R"));
    // Writing needs only the number and generation: object 40 is not registered.
    EXPECT_EQ(QBPDFMakeReferenceWithID(qbpdf::objectHolder(document), 40, 1)->directObject(), QByteArray("40 1 R"));
    EXPECT_EQ(document->objectWithNumber(12, 3, false)->resolvedObject(), target);
}

TEST(QBPDFObjectReference, MalformedReferenceText)
{
    try {
        // Bad text raises an exception instead of giving null; without one the test has to fail,
        // or the check in the handler would be skipped unnoticed.
        QBPDFObjectReference::referenceWithPtr("12 0 X", nullptr);
        FAIL() << "no exception";
    } catch (const qbpdf::FolvexParseFailure &failure) {
        EXPECT_EQ(failure.reason(), QStringLiteral("Object reference has incorrect format"));
    }
}

TEST(QBPDFObjectReference, CopyOfAPlaceholderResolvesThroughTheStore)
{
    const auto document = documentWithObjects(kFile);
    // Copied before object 5 is parsed. The copy and the store must still reach one instance, so
    // copying a reference may not lead to a second parse.
    const QBPDFObjectPtr copy = document->objectWithNumber(5, 0, false)->copy();
    const QBPDFObjectPtr target = copy->resolvedObject();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target, document->objectWithNumber(5, 0, true));
}

TEST(QBPDFObjectReference, PointingAtAnObjectRegistersIt)
{
    const auto document = QBPDFDocument::create();
    const auto reference = QBPDFMakeReferenceWithID(qbpdf::objectHolder(document), 3, 0);
    const auto target = QBPDFMakeIntegerWithID(33, qbpdf::objectHolder(document), 3, 0);
    // No setObject is called on the document: setting the target is enough for it to be found by
    // number.
    reference->setTarget(target);
    EXPECT_EQ(reference->resolvedObject(), target);
    EXPECT_EQ(document->objectWithNumber(3, 0, true), target);
}

}
