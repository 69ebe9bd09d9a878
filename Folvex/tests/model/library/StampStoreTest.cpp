/*
 * Checks StampStore by opening the PDF files it writes and looking at the stamp inside. Families 1
 * to 3 are the ready-made ones, drawn when load runs loadStamps and waits for its signal; family 4
 * holds the user's stamps, which addStamp makes available at once and which are kept in a list
 * file. The tests follow author, colour, label and order from the call into the files, and then
 * into a second store on the same folder.
 */
#include "model/library/StampStore.h"

#include "core/LogCapture.h"
#include "platform/PropertyList.h"

#include <QBPDFKit/annotations/QBPDFAnnotationStamp.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives the first stamp on the first page, or null when the file does not open, has no pages or
// holds no stamp there.
std::shared_ptr<QBPDFAnnotationStamp> stampIn(const QString &path)
{
    const auto document = QBPDFDocument::initWithURL(path);
    const auto page = document && document->pageCount() > 0 ? document->pageAtIndex(0) : nullptr;
    if (!page)
        return nullptr;
    for (const auto &imprint : page->imprints())
        if (auto stamp = std::dynamic_pointer_cast<QBPDFAnnotationStamp>(imprint))
            return stamp;
    return nullptr;
}

void load(StampStore &store)
{
    // The spy must exist before loading starts, or an early signal would be missed. The long limit
    // leaves time to draw all the families.
    QSignalSpy done(&store, &StampStore::stampsDidUpdate);
    store.loadStamps();
    ASSERT_TRUE(done.wait(60000));
}

} // namespace

TEST(StampStore, RendersEveryFamilyWithTheAuthorOnlyWhenLoaded)
{
    QTemporaryDir folder;
    StampStore store(folder.path());
    for (int family = 1; family <= 4; ++family)
        EXPECT_EQ(store.countForStampFamily(family), 0);
    store.setTitle(QStringLiteral("Tëst Reviewer"));
    load(store);
    // Family 4 is left out, for no user stamp has been added here.
    for (int family = 1; family <= 3; ++family)
        EXPECT_EQ(store.countForStampFamily(family), QBPDFAnnotationStamp::namesForStampFamily(quint8(family))->size());
    const QString path = store.itemPathAtIndex(0, 3);
    const auto stamp = stampIn(path);
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->title(), QStringLiteral("Tëst Reviewer"));
    const auto page = QBPDFDocument::initWithURL(path)->pageAtIndex(0);
    EXPECT_EQ(page->mediaBox().size(), stamp->size());
    EXPECT_EQ(store.thumbnailAtIndex(0, 3, 2).height(), 48);
    // The count is one past the last index, and such an index gives an empty path.
    EXPECT_TRUE(store.itemPathAtIndex(store.countForStampFamily(3), 3).isEmpty());

    store.setTitle(QString());
    load(store);
    // The path from the first load is read again: the second load replaced the file, so the
    // earlier author is gone from it.
    EXPECT_EQ(stampIn(path)->title(), QString());
}

TEST(StampStore, UserStampsKeepTheirOwnFilesAndLabels)
{
    QTemporaryDir folder;
    StampStore store(folder.path());
    QString error;
    // Far too long for a file name, and with a control character, a tab and a slash in it. It must
    // still come back unchanged as the stamp's contents.
    const QString longLabel = QString(10000, u'x') + QStringLiteral("\x01\t/..");
    ASSERT_TRUE(store.addStamp(QStringLiteral("a/b"), QStringLiteral("UserDefinedAsDynamic"), QStringLiteral("Red"), &error))
        << qPrintable(error);
    ASSERT_TRUE(store.addStamp(QStringLiteral("a/b"), QStringLiteral("UserDefinedAsDynamic"), QStringLiteral("Blue"), &error));
    ASSERT_TRUE(store.addStamp(longLabel, QStringLiteral("UserDefinedAsSignHere"), QStringLiteral("Undefined"), &error));
    ASSERT_EQ(store.countForStampFamily(4), 3);
    // New stamps go in front, so the order is long label, Blue, Red. The last two share a label,
    // yet each has a file of its own.
    EXPECT_NE(store.itemPathAtIndex(1, 4), store.itemPathAtIndex(2, 4));
    EXPECT_EQ(stampIn(store.itemPathAtIndex(1, 4))->stampColor(), QBPDFAnnotationStamp::stampColorForName(QStringLiteral("Blue")));
    EXPECT_EQ(stampIn(store.itemPathAtIndex(2, 4))->stampColor(), QBPDFAnnotationStamp::stampColorForName(QStringLiteral("Red")));
    EXPECT_EQ(stampIn(store.itemPathAtIndex(0, 4))->contents(), longLabel);
    for (qsizetype i = 0; i < 3; ++i)
        EXPECT_FALSE(store.itemPathAtIndex(i, 4).contains(QStringLiteral("a--b")));

    // Long, Blue, Red becomes Blue, Red, long; removing row 0 then takes Blue away and leaves Red,
    // long.
    store.moveStamp(0, 2);
    EXPECT_EQ(stampIn(store.itemPathAtIndex(0, 4))->stampColor(), QBPDFAnnotationStamp::stampColorForName(QStringLiteral("Blue")));
    const QString removed = store.itemPathAtIndex(0, 4);
    // Index 3 equals the count and is refused, leaving all three stamps for the next removal.
    EXPECT_FALSE(store.removeStampAtIndex(3));
    EXPECT_TRUE(store.removeStampAtIndex(0));
    EXPECT_FALSE(QFileInfo::exists(removed));

    // The list read again names the same files, in the same order.
    StampStore again(folder.path());
    load(again);
    ASSERT_EQ(again.countForStampFamily(4), 2);
    // Row 1 is the long label in both stores, so order and file names survive a reload.
    EXPECT_EQ(again.itemPathAtIndex(1, 4), store.itemPathAtIndex(1, 4));
    EXPECT_EQ(stampIn(again.itemPathAtIndex(1, 4))->contents(), longLabel);
}

TEST(StampStore, AnUnreadableListIsLeftAlone)
{
    QTemporaryDir folder;
    const QString list = folder.filePath(StampStore::listName);
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<plist><array><dict><key>type</key>");
    }
    LogCapture log;
    StampStore store(folder.path());
    EXPECT_FALSE(store.problem().isEmpty());
    QString error;
    EXPECT_FALSE(store.addStamp(QStringLiteral("x"), QStringLiteral("UserDefinedAsDynamic"), QStringLiteral("Red"), &error));
    EXPECT_FALSE(error.isEmpty());
    store.moveStamp(0, 0);
    // An unreadable list costs only the user's family; the ready-made stamps are still drawn.
    load(store);
    EXPECT_EQ(store.countForStampFamily(4), 0);
    EXPECT_GT(store.countForStampFamily(1), 0);
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Neither the refused addition, the move nor the load may have written over the damaged list.
    EXPECT_EQ(file.readAll(), QByteArray("<plist><array><dict><key>type</key>"));
}
