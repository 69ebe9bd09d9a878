/*
 * Tests the store that remembers view settings, such as start page and zoom, for each PDF file.
 * The store keeps two maps in one settings file: Paths leads from a path to its entry, and IDs
 * leads from a file's unique key to its path. A lookup can succeed by path or by key and repairs
 * the maps as it goes, so a file stays known through a rewrite at the same path or a rename. The
 * tests read the maps back through QSettings to see these repairs, and the last one drives the
 * store through the folvexdoc tool.
 */
#include "core/LogCapture.h"
#include "model/ModelFixtures.h"
#include "model/view/DocSpecificSettingsStore.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class DocSpecificSettingsStoreTest : public ::testing::Test
{
protected:
    QString file(const QString &name, const QByteArray &data = "%PDF-1.4\n") { return ModelFixtures::writeFile(m_dir, name, data); }

    // Writes a new file over the old one by renaming, as a safe save does: same path, new inode.
    void rewriteInPlace(const QString &path)
    {
        // The new file is written while the old one still exists, so the two cannot share an
        // inode; QFile::rename won't overwrite a file, hence the removal in between.
        const QString fresh = file(u"fresh.tmp"_s, "%PDF-1.7\n");
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::rename(fresh, path));
    }

    // Reads the file past the store, so that tests see what was written; a missing key gives an
    // empty map.
    QVariantMap stored(const QString &key) const
    {
        return QSettings(m_storePath, QSettings::IniFormat).value(key).toMap();
    }

    static QVariantMap entry(qint64 startPage) { return {{u"startPage"_s, startPage}, {u"zoom"_s, 1.25f}}; }

    // The order matters: the store path is made from the directory and the store from that path,
    // and members are initialised in order of declaration.
    QTemporaryDir m_dir;
    QString m_storePath = m_dir.filePath(u"store.conf"_s);
    DocSpecificSettingsStore m_store{m_storePath};
};

TEST_F(DocSpecificSettingsStoreTest, AnEntryIsFoundByItsPathWithTheFilesUniqueKey)
{
    const QString path = file(u"x.pdf"_s);
    EXPECT_FALSE(m_store.settingsForFile(path));
    ASSERT_TRUE(m_store.saveForFile(path, entry(4)));
    const auto found = m_store.settingsForFile(path);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value(u"startPage"_s).toLongLong(), 4);
    EXPECT_FLOAT_EQ(found->value(u"zoom"_s).toFloat(), 1.25f);
    const QString unique = *DocSpecificSettingsStore::uniqueKey(path);
    EXPECT_EQ(found->value(u"ukey"_s).toString(), unique);
    // One map value each: no path became a key group of the settings file.
    EXPECT_EQ(stored(u"IDs"_s).value(unique).toString(), path);
    EXPECT_EQ(QSettings(m_storePath, QSettings::IniFormat).allKeys(), (QStringList{u"IDs"_s, u"Paths"_s}));
}

TEST_F(DocSpecificSettingsStoreTest, ARewriteInPlaceKeepsTheEntryAndMovesTheIdentity)
{
    const QString path = file(u"x.pdf"_s);
    ASSERT_TRUE(m_store.saveForFile(path, entry(2)));
    const QString oldKey = *DocSpecificSettingsStore::uniqueKey(path);
    rewriteInPlace(path);
    const QString newKey = *DocSpecificSettingsStore::uniqueKey(path);
    ASSERT_NE(oldKey, newKey);
    const auto found = m_store.settingsForFile(path);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value(u"startPage"_s).toLongLong(), 2);
    // Read after the lookup, since it is the lookup that swaps the old key for the new one.
    const QVariantMap ids = stored(u"IDs"_s);
    EXPECT_FALSE(ids.contains(oldKey));
    EXPECT_EQ(ids.value(newKey).toString(), path);
}

TEST_F(DocSpecificSettingsStoreTest, ARenamedFileTakesItsEntryAlong)
{
    const QString oldPath = file(u"x.pdf"_s);
    ASSERT_TRUE(m_store.saveForFile(oldPath, entry(7)));
    const QString newPath = m_dir.filePath(u"y.pdf"_s);
    ASSERT_TRUE(QFile::rename(oldPath, newPath));
    // The new path has no entry yet, but a rename keeps the unique key, and IDs still leads from
    // that to the old path and its entry.
    const auto found = m_store.settingsForFile(newPath);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value(u"startPage"_s).toLongLong(), 7);
    const QVariantMap paths = stored(u"Paths"_s);
    EXPECT_FALSE(paths.contains(oldPath));
    EXPECT_TRUE(paths.contains(newPath));
    EXPECT_EQ(stored(u"IDs"_s).value(*DocSpecificSettingsStore::uniqueKey(newPath)).toString(), newPath);
}

TEST_F(DocSpecificSettingsStoreTest, AStaleIdentityFindsNothingAndIsForgotten)
{
    const QString path = file(u"new.pdf"_s);
    const QString key = *DocSpecificSettingsStore::uniqueKey(path);
    {
        // The inner scope destroys the QSettings, which writes the map to disk before the store
        // looks.
        QSettings settings(m_storePath, QSettings::IniFormat);
        // The key is the real one of this file, but it names a path with no entry in Paths.
        settings.setValue(u"IDs"_s, QVariantMap{{key, u"/gone/elsewhere.pdf"_s}});
    }
    EXPECT_FALSE(m_store.settingsForFile(path));
    EXPECT_FALSE(stored(u"IDs"_s).contains(key));
}

TEST_F(DocSpecificSettingsStoreTest, NoFileNoPathOrADamagedStoreGiveNoSettingsAndNoException)
{
    EXPECT_FALSE(m_store.settingsForFile({}));
    LogCapture log;
    const QString missing = m_dir.filePath(u"missing.pdf"_s);
    EXPECT_FALSE(m_store.saveForFile(missing, entry(1)));
    EXPECT_TRUE(log.lines().contains(u"Couldn't stat file at %1"_s.arg(missing)));

    const QString path = file(u"x.pdf"_s);
    // The first damage is not a settings file at all, the second is one whose values have the
    // wrong types; each must read as empty rather than fail.
    for (const QByteArray &damage : {QByteArray("\xff\xfe garbage [[[ =\n@Variant(\\0\\0"), QByteArray("[General]\nPaths=7\nIDs=@Variant(junk)\n")}) {
        QFile store(m_storePath);
        ASSERT_TRUE(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
        store.write(damage);
        store.close();
        EXPECT_FALSE(m_store.settingsForFile(path));
        // The next save starts afresh.
        ASSERT_TRUE(m_store.saveForFile(path, entry(3)));
        EXPECT_EQ(m_store.settingsForFile(path)->value(u"startPage"_s).toLongLong(), 3);
    }
    // An entry that is not a map reads as none.
    {
        QSettings settings(m_storePath, QSettings::IniFormat);
        settings.setValue(u"Paths"_s, QVariantMap{{DocSpecificSettingsStore::pathKey(path), u"text"_s}});
    }
    EXPECT_FALSE(m_store.settingsForFile(path));
}

TEST_F(DocSpecificSettingsStoreTest, TheStoreSitsBesideThePreferencesFile)
{
    UserDefaults preferences(m_dir.filePath(u"Folvex.conf"_s));
    const QString path = file(u"x.pdf"_s);
    ASSERT_TRUE(DocSpecificSettingsStore(preferences).saveForFile(path, entry(1)));
    EXPECT_TRUE(QFile::exists(m_dir.filePath(u"Folvex.docSpecific.conf"_s)));
}

TEST_F(DocSpecificSettingsStoreTest, AnOldEntryConvertsWithoutTheOptionalValues)
{
    // Width and height are separate numbers in the old format and become one size; a value the old
    // entry lacks, such as the thumbnail zoom, stays unset.
    const QVariantMap old{{u"startPage"_s, 5}, {u"viewState"_s, 1}, {u"zoom"_s, 2.0}, {u"viewingScale"_s, 3},
                          {u"contentWidth"_s, 640.0}, {u"contentHeight"_s, 480.0}};
    const ViewSettings converted = DocSpecificSettingsStore::fromOldFormat(old);
    EXPECT_EQ(converted.startPage, 5);
    EXPECT_EQ(converted.viewState, 1);
    EXPECT_FLOAT_EQ(converted.zoom, 2);
    EXPECT_EQ(converted.viewingScale, 3);
    EXPECT_EQ(converted.contentSize, QSizeF(640, 480));
    EXPECT_FALSE(converted.thumbnailZoom);
    EXPECT_TRUE(DocSpecificSettingsStore::fromOldFormat({{u"startPage"_s, 1}}).contentSize.isEmpty());
}

TEST_F(DocSpecificSettingsStoreTest, AnEntryOfTheOldMemoryIsTakenOnce)
{
    UserDefaults preferences(m_dir.filePath(u"Folvex.conf"_s));
    preferences.setObject(DocSpecificSettingsStore::oldMemoryKey,
                          QVariantMap{{u"ABCD"_s, QVariantMap{{u"startPage"_s, 6}}}, {u"EF01"_s, QVariantMap{}}});
    // Taking removes this entry from the preferences, so the second call finds nothing, while EF01
    // stays.
    const auto taken = DocSpecificSettingsStore::takeFromOldMemory(preferences, u"ABCD"_s);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->startPage, 6);
    EXPECT_FALSE(DocSpecificSettingsStore::takeFromOldMemory(preferences, u"ABCD"_s));
    EXPECT_TRUE(preferences.dictionaryForKey(DocSpecificSettingsStore::oldMemoryKey).contains(u"EF01"_s));
    preferences.setObject(DocSpecificSettingsStore::oldMemoryKey, u"damaged"_s);
    EXPECT_FALSE(DocSpecificSettingsStore::takeFromOldMemory(preferences, u"EF01"_s));
}

// The driver looks up and stores as the window does, in the store beside the preferences.
TEST_F(DocSpecificSettingsStoreTest, FolvexdocFollowsARenameAndThenARewrite)
{
    // The tool runs as a child process and inherits this variable, which keeps its settings inside
    // the temporary directory.
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(u"config"_s).toUtf8());
    const QString path = file(u"a.pdf"_s);
    ASSERT_EQ(folvexdoc({u"docsettings"_s, path, u"--save"_s, u"startPage=3"_s, u"thumbnailZoom=0.5"_s}).status, 0);
    const QString renamed = m_dir.filePath(u"b.pdf"_s);
    ASSERT_TRUE(QFile::rename(path, renamed));
    const ToolRun afterRename = folvexdoc({u"docsettings"_s, renamed});
    // The lookup above has to come first: it moves the entry to the new path. With rename and
    // rewrite both done before any lookup, neither the old path nor the old key would match.
    rewriteInPlace(renamed);
    const ToolRun afterRewrite = folvexdoc({u"docsettings"_s, renamed});
    const ToolRun never = folvexdoc({u"docsettings"_s, file(u"c.pdf"_s)});
    qunsetenv("XDG_CONFIG_HOME");
    // Values that were not saved print as defaults, as zoom 1 does, and an optional one without a
    // value prints as a dash.
    const QString expected = u"found yes\nstartPage 3\nzoom 1\nzoomToFit 0\nviewState 0\neditingBarVisible -\nthumbnailZoom 0.5\n"_s;
    EXPECT_EQ(afterRename.out, expected) << afterRename.err.toStdString();
    EXPECT_EQ(afterRewrite.out, expected) << afterRewrite.err.toStdString();
    EXPECT_TRUE(never.out.startsWith(u"found no\n"_s));
    EXPECT_EQ(folvexdoc({u"docsettings"_s, renamed, u"--save"_s, u"colour=1"_s}).status, 2);
}

} // namespace
