/*
 * Tests four separate support pieces: a weak wrapper used as a hash key, an object monitor, the
 * bundled resources and the default font. The wrapper and monitor tests let an object die and
 * check what remains. The font test changes a shared setting and puts it back at the end.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "objects/QBPDFMonitor.h"
#include <QBPDFKit/objects/QBPDFWeakWrapper.h>
#include <QBPDFKit/platform/PlatformFont.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include "resources/QBPDFBundle.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unordered_map>

namespace {

using DocumentKey = QBPDFWeakWrapper<QBPDFDocument>;

TEST(QBPDFWeakWrapper, TableKeyedByWrapperIsSearchedWithTheBareObject)
{
    auto document = QBPDFDocument::create();
    std::unordered_map<DocumentKey, int, DocumentKey::Hash, DocumentKey::Equal> table;
    table.emplace(DocumentKey(document), 7);
    const auto found = table.find(document);
    ASSERT_NE(found, table.end());
    EXPECT_EQ(found->second, 7);
    EXPECT_EQ(table.find(QBPDFDocument::create()), table.end());

    // A copied key still leads to the same document.
    const DocumentKey copy = table.begin()->first;
    EXPECT_EQ(copy.object(), document);
}

TEST(QBPDFWeakWrapper, KeepsItsHashAfterTheObjectIsGone)
{
    auto document = QBPDFDocument::create();
    const DocumentKey key(document);
    const size_t hash = key.hash();
    std::unordered_map<DocumentKey, int, DocumentKey::Hash, DocumentKey::Equal> table{{key, 1}};
    // Drops the last strong reference, since neither key nor its copy in the table keeps the
    // document alive. The hash must stay the same, or the entry would be looked for in the wrong
    // bucket and could not be erased.
    document.reset();
    EXPECT_EQ(key.object(), nullptr);
    EXPECT_EQ(key.hash(), hash);
    EXPECT_FALSE(key.isEqual(QBPDFDocument::create()));
    EXPECT_EQ(table.erase(key), 1u); // a dead key can still be found and removed
}

TEST(QBPDFMonitor, LogsOnlyWhenTheCountChanges)
{
    QTemporaryDir folder;
    QBPDFMonitor monitor(folder.filePath(QStringLiteral("monitor.log")));
    auto watched = std::make_shared<int>(1);
    auto kept = std::make_shared<int>(2);
    monitor.monitorObject(watched, "Watched");
    monitor.monitorObject(kept, "Kept");
    // The first call logs 2 objects, the second sees the same count and stays silent, and the
    // third, after watched is gone, logs 1. Three calls thus give two "There are" lines.
    monitor.monitorTimerFire();
    monitor.monitorTimerFire();
    watched.reset();
    monitor.monitorTimerFire();
    QFile log(monitor.logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_EQ(text.count(QStringLiteral("There are")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("There are 1 objects being monitored:")));
    EXPECT_EQ(monitor.monitoredObjectsCount(), 1u);
}

TEST(QBPDFBundle, ResourcesAreCompiledIn)
{
    const QUrl url = QBPDFURLForBundleResource(QStringLiteral("glyphlist"), QStringLiteral("txt"));
    EXPECT_EQ(url.scheme(), QStringLiteral("qrc"));
    EXPECT_TRUE(QFile::exists(qbpdf::resourcePath(QStringLiteral("glyphlist"), QStringLiteral("txt"))));
    EXPECT_FALSE(QBPDFURLForBundleResource(QStringLiteral("missing"), QStringLiteral("pdf")).isValid());
    EXPECT_EQ(QBPDFLocalizedString(QStringLiteral("Untitled")), QStringLiteral("Untitled"));
}

TEST(QBPDFDefaultFont, MadeOnFirstUseAndReplaceable)
{
    const qbpdf::PlatformFont font = QBPDFDefaultFont();
    EXPECT_EQ(font.size(), 12.0);
    QBPDFSetDefaultFont(qbpdf::PlatformFont::systemFont(20.0));
    EXPECT_EQ(QBPDFDefaultFont().size(), 20.0);
    // nullopt discards the replacement, so later tests in the same process get the 12-point font
    // again.
    QBPDFSetDefaultFont(std::nullopt);
    EXPECT_EQ(QBPDFDefaultFont().size(), 12.0);
}

}
