/*
 * Checks that threads resolving the same objects of one document at once all end up with the same
 * parsed instances. A generated file of interlinked dictionaries gives the threads plenty of
 * shared targets; each thread goes through them in its own order and notes what it got in its own
 * Seen slot. The main thread reads the slots after joining, so they need no lock. Pointer equality
 * is the proof, as a second parse would make a second object.
 */
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include "support/ParseSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <latch>
#include <random>
#include <thread>

namespace {

constexpr int kThreads = 8;
constexpr quint32 kObjects = 200;

// Objects that point at each other: every dictionary holds an array of references, a Length
// given by reference, and a Parent.
QByteArray interlinkedFile()
{
    QByteArray file("%PDF-1.7\n");
    for (quint32 n = 1; n <= kObjects; ++n) {
        // Both targets stay within 1 to 200: object 200 has next 1 and other 1, object 1 has next
        // 2 and other 8. As 7 and 200 share no factor, the Parent links form closed loops, and a
        // walk up them meets no object without a Parent.
        const quint32 next = n % kObjects + 1;
        const quint32 other = (n * 7) % kObjects + 1;
        file += QByteArray::number(n) + " 0 obj\n<< /Kids [" + QByteArray::number(next) + " 0 R " + QByteArray::number(other)
            + " 0 R] /Length " + QByteArray::number(kObjects + 1) + " 0 R /Parent " + QByteArray::number(other)
            + " 0 R /N " + QByteArray::number(n) + " >>\nendobj\n";
    }
    file += QByteArray::number(kObjects + 1) + " 0 obj 42 endobj\n";
    return file;
}

struct Seen
{
    std::vector<QBPDFObjectPtr> targets;      // per object number
    std::vector<QBPDFArrayList> kids;         // the parsed Kids list of each dictionary
};

TEST(QBPDFObjectConcurrency, ThreadsResolveAndParseEachObjectOnce)
{
    const auto document = documentWithObjects(interlinkedFile());
    // Holds the threads back until each has its lists ready, so that they start resolving together
    // and compete for the same objects.
    std::latch start(kThreads);
    std::vector<Seen> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<quint32> order(kObjects);
            for (quint32 i = 0; i < kObjects; ++i)
                order[i] = i + 1;
            // Seeded with the thread's index, so the orders differ between threads but repeat from
            // run to run.
            std::shuffle(order.begin(), order.end(), std::mt19937(unsigned(t)));
            Seen &mine = seen[size_t(t)];
            mine.targets.resize(kObjects + 1);
            mine.kids.resize(kObjects + 1);
            start.arrive_and_wait();
            for (quint32 n : order) {
                // A fresh reference each time, so threads meet on the store entry.
                const QBPDFObjectPtr target = QBPDFMakeReferenceWithID(qbpdf::objectHolder(document), n, 0)->resolvedObject();
                mine.targets[n] = target;
                const auto dictionary = std::dynamic_pointer_cast<QBPDFObjectDictionary>(target);
                // A failed lookup leaves the kids list empty, and the size check after the join
                // reports it.
                if (!dictionary)
                    continue;
                const QBPDFObjectPtr kids = dictionary->dictionaryValue().value(QStringLiteral("Kids"));
                mine.kids[n] = kids ? kids->arrayValue() : QBPDFArrayList();
                for (const QBPDFObjectPtr &kid : mine.kids[n])
                    kid->resolvedObject();
                dictionary->objectFromAncestorsForKey(QStringLiteral("Missing"));
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    for (quint32 n = 1; n <= kObjects; ++n) {
        const QBPDFObjectPtr expected = document->objectWithNumber(n, 0, true);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(expected->objectNumber(), n);
        for (const Seen &mine : seen) {
            EXPECT_EQ(mine.targets[n], expected) << "object " << n << " parsed more than once";
            ASSERT_EQ(mine.kids[n].size(), 2);
            EXPECT_EQ(mine.kids[n], seen[0].kids[n]) << "array of object " << n << " parsed more than once";
        }
        EXPECT_EQ(std::static_pointer_cast<QBPDFObject>(expected)->object(QStringLiteral("Length"))->longLongValue(), 42);
    }
}

}
