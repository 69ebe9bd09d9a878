/*
 * Checks QBPreferencesManager over a preferences file in a temporary folder. Reads go through the
 * manager's getters, while damaged or out-of-range values are put straight into UserDefaults
 * underneath, so the tests see what the getters make of them. Covered are the registered defaults,
 * conversion on reading, fallbacks for unreadable values, a round trip through the file, and which
 * change is announced. Each test starts with an empty store, so what it reads is either a default
 * or its own value.
 */
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

class QBPreferencesManagerTest : public ::testing::Test
{
protected:
    // Declared in the order of need: the folder gives the file's path, the preferences open it,
    // and the manager is built on them.
    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(u"prefs.conf"_s)};
    QBPreferencesManager manager{defaults};
};

TEST_F(QBPreferencesManagerTest, EveryPreferenceReadsItsRegisteredDefault)
{
    // The getter is kept as a function and called in the loop, inside the trace that names its
    // key, so a mismatch is reported with the preference it belongs to.
    struct Case { const char *key; std::function<QVariant()> read; QVariant expected; };
    const QVariant yes = true;
    const std::vector<Case> cases = {
        {"viewingScaleFactor", [&] { return QVariant(manager.viewingScaleFactor()); }, 1},
        {"windowHeight", [&] { return QVariant(manager.windowHeight()); }, 1},
        {"defaultSidebarMode", [&] { return QVariant(manager.defaultSidebar()); }, 0},
        {"defaultView", [&] { return QVariant(manager.defaultView()); }, 1},
        {"facingPagesStart", [&] { return QVariant(manager.facingPagesStart()); }, 0},
        {"rememberdocs", [&] { return QVariant(manager.rememberDocs()); }, yes},
        {"enableAutosaves", [&] { return QVariant(manager.enableAutosaves()); }, yes},
        {"showAutoFormAlert", [&] { return QVariant(manager.showAutoFormAlert()); }, yes},
        {"showOpenFileDialogAtStart", [&] { return QVariant(manager.showOpenFileOnLaunch()); }, yes},
        {"continousScrolling", [&] { return QVariant(manager.continuousScrolling()); }, yes},
        {"lockPDFArchiveDocuments", [&] { return QVariant(manager.lockPDFArchiveDocuments()); }, yes},
        {"enableJavascript", [&] { return QVariant(manager.enableJavascript()); }, yes},
        {"showLockPDFArchiveDocuments", [&] { return QVariant(manager.showLockPDFArchiveDocumentsAlert()); }, yes},
        {"defaultFont", [&] { return QVariant(manager.defaultFont()); }, QBPreferencesManager::fallbackFont()},
        {"pageNumberingFont", [&] { return QVariant(manager.pageNumberingFont()); }, QBPreferencesManager::fallbackFont()},
        {"pageNumberingColor", [&] { return QVariant(manager.pageNumberingColor()); }, QColor(Qt::black)},
        {"keyboardIncrement", [&] { return QVariant(manager.keyboardIncrement()); }, 1.0f},
        {"gridlineEvery", [&] { return QVariant(manager.gridlineEvery()); }, 18.0f},
        {"measurementUnits", [&] { return QVariant(manager.measurementUnits()); }, 0},
        {"autoSwitchSelectionTool", [&] { return QVariant(manager.autoSwitchSelectionTool()); }, yes},
        {"showGuides", [&] { return QVariant(manager.showGuides()); }, yes},
        {"keepToolsSelected", [&] { return QVariant(manager.keepToolsSelected()); }, yes},
        {"lockLargeImages", [&] { return QVariant(manager.lockImages()); }, 1},
        {"customHighlightColor", [&] { return QVariant(manager.customHighlightColor()); }, QColor::fromRgbF(1, 0.7647f, 0.004f, 0.784f)},
        {"customHighlightColor2", [&] { return QVariant(manager.customHighlightColor2()); }, QColor::fromRgbF(1, 0.7647f, 0.004f, 0.784f)},
        {"customHighlightColor3", [&] { return QVariant(manager.customHighlightColor3()); }, QColor::fromRgbF(1, 0.7647f, 0.004f, 0.784f)},
        {"addNameToAnnotations", [&] { return QVariant(manager.addNameToAnnotations()); }, yes},
        {"ocrOnOpenDocument", [&] { return QVariant(manager.ocrOnOpenDocument()); }, yes},
        {"ocrOnTextSelection", [&] { return QVariant(manager.ocrOnTextSelection()); }, yes},
        {"ocrCompletedSound", [&] { return QVariant(manager.ocrCompletedSoundTag()); }, 1},
        {"ocrFailedSound", [&] { return QVariant(manager.ocrFailedSoundTag()); }, 1},
        {"ocrDeskewAutomatically", [&] { return QVariant(manager.ocrDeskewAutomatically()); }, yes},
        {"ocrMRCLevel", [&] { return QVariant(manager.ocrMRCLevel()); }, 4},
        {"checkFrequency", [&] { return QVariant(manager.checkFrequency()); }, 1},
        {"defaultLinkType", [&] { return QVariant(int(manager.defaultLinkType())); }, 2},
        {"useDetectedLinks", [&] { return QVariant(manager.useDetectedLinks()); }, yes},
        {"defaultZoom", [&] { return QVariant(manager.defaultZoom()); }, 2},
        {"newsFeedEnabled", [&] { return QVariant(manager.newsFeedEnabled()); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        // Asks the store itself for the default: a getter that merely returned 0 or false for an
        // unknown key would otherwise pass where that is the expected value.
        EXPECT_TRUE(defaults.registeredDefault(QString::fromUtf8(c.key)).isValid());
        const QVariant value = c.read();
        // A getter may give a 64-bit number where the table holds an int, so whole numbers are
        // compared as 64-bit values and the rest as they come.
        if (value.typeId() == QMetaType::LongLong)
            EXPECT_EQ(value.toLongLong(), c.expected.toLongLong());
        else
            EXPECT_EQ(value, c.expected);
    }
    // The default name is only required not to be empty; its text is not fixed here.
    EXPECT_FALSE(manager.name().isEmpty());
    // The path stays null until it is set, and meanwhile the folder falls back to the system's
    // documents location. A path once set takes its place.
    EXPECT_TRUE(manager.localDocumentsPath().isNull());
    EXPECT_EQ(manager.localDocumentsFolder(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    manager.setLocalDocumentsPath(u"/home/user/Scans"_s);
    EXPECT_EQ(manager.localDocumentsFolder(), u"/home/user/Scans"_s);
}

TEST_F(QBPreferencesManagerTest, StoredValuesConvertOnTheWayOut)
{
    // Each getter's result is widened to qint64, so one table holds link types, levels, zooms and
    // switches, with true as 1 and false as 0.
    struct Case { QString key; QVariant stored; std::function<qint64()> read; qint64 expected; };
    // For link types, 259 is 256 + 3 and reads 3, while 256 leaves 0, which reads as 2, the
    // default. The MRC level is held between 0 and 5: -3 becomes 0 and 9 becomes 5.
    const std::vector<Case> cases = {
        {QBDefaultLinkTypeKey, 0, [&] { return manager.defaultLinkType(); }, 2},
        {QBDefaultLinkTypeKey, 256, [&] { return manager.defaultLinkType(); }, 2},
        {QBDefaultLinkTypeKey, 259, [&] { return manager.defaultLinkType(); }, 3},
        {QBOCRMRCLevelKey, -3, [&] { return manager.ocrMRCLevel(); }, 0},
        {QBOCRMRCLevelKey, 9, [&] { return manager.ocrMRCLevel(); }, 5},
        {QBOCRMRCLevelKey, 3, [&] { return manager.ocrMRCLevel(); }, 3},
        // Unreadable stored values fall back to the registered default.
        {QBDefaultZoomKey, u"not a number"_s, [&] { return manager.defaultZoom(); }, 2},
        {QBEnableAutosavesKey, u"maybe"_s, [&] { return manager.enableAutosaves(); }, 1},
        {QBEnableAutosavesKey, u"false"_s, [&] { return manager.enableAutosaves(); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString() + " = " + c.stored.toString().toStdString());
        // Rows reuse the same key, each overwriting the value before, so the read has to follow
        // its own write directly.
        defaults.setObject(c.key, c.stored);
        EXPECT_EQ(c.read(), c.expected);
    }
}

TEST_F(QBPreferencesManagerTest, FloatsReadAsFloatsOnceSet)
{
    // A value with a fraction, since a getter that went through whole numbers would return 12.
    manager.setGridlineEvery(12.5f);
    EXPECT_FLOAT_EQ(manager.gridlineEvery(), 12.5f);
}

TEST_F(QBPreferencesManagerTest, UnreadableFontsAndColoursReadAsTheirFallbackWhichIsWrittenBack)
{
    // Three kinds of unreadable value: text, raw bytes and a list. Each must give the fallback
    // font and no error.
    for (const QVariant &corrupt : {QVariant(u"garbage"_s), QVariant(QByteArray("\x04\x0bstreamtyped", 13)), QVariant(QVariantList{1, 2})}) {
        defaults.setObject(QBDefaultFontKey, corrupt);
        EXPECT_EQ(manager.defaultFont(), QBPreferencesManager::fallbackFont());
        // Read from the store after the getter has run: the damaged value has been replaced by the
        // fallback font's text.
        EXPECT_EQ(defaults.objectForKey(QBDefaultFontKey).toString(), QBPreferencesManager::fallbackFont().toString());
    }
    defaults.setObject(QBPageNumberingColorKey, u"no colour"_s);
    EXPECT_EQ(manager.pageNumberingColor(), QColor(Qt::black));
    // One component that is no number spoils the whole colour: the default comes back, not a
    // mixture with the readable parts.
    defaults.setObject(QBCustomHighlightColorKey, QVariantList{1, u"x"_s, 0, 1});
    EXPECT_EQ(manager.customHighlightColor(), QColor::fromRgbF(1, 0.7647f, 0.004f, 0.784f));
}

TEST_F(QBPreferencesManagerTest, ValuesRoundTripThroughTheFile)
{
    const QFont font(u"Courier"_s, 31);
    manager.setDefaultFont(font);
    manager.setCustomHighlightColor2(QColor::fromRgbF(0.25, 0.5, 0.75, 0.4));
    manager.setLocalDocumentsPath(u"/home/user/Documents"_s);
    // Writes the values out first, because the second UserDefaults below reads the file and not
    // this object's memory.
    defaults.synchronize();

    UserDefaults reread(folder.filePath(u"prefs.conf"_s));
    QBPreferencesManager other(reread);
    EXPECT_EQ(other.defaultFont().family(), font.family());
    EXPECT_EQ(other.defaultFont().pointSize(), 31);
    // The tolerance is tighter than 8-bit channels allow: 0.75 would be stored as 191 of 255, or
    // 0.749, and miss by about 0.001. So the colour has to be saved more finely than that.
    EXPECT_NEAR(other.customHighlightColor2().alphaF(), 0.4, 1e-4);
    EXPECT_NEAR(other.customHighlightColor2().blueF(), 0.75, 1e-4);
    EXPECT_EQ(other.localDocumentsPath(), u"/home/user/Documents"_s);
}

TEST_F(QBPreferencesManagerTest, NameGoesOnAnnotationsOnlyWhenAsked)
{
    manager.setName(u"Ada"_s);
    EXPECT_EQ(manager.nameToAddToAnnotation(), u"Ada"_s);
    manager.setAddNameToAnnotations(false);
    EXPECT_EQ(manager.nameToAddToAnnotation(), u""_s);
    // QString treats a null and an empty string as equal, so the comparison above cannot tell them
    // apart. This line requires the empty one.
    EXPECT_FALSE(manager.nameToAddToAnnotation().isNull());
}

TEST_F(QBPreferencesManagerTest, OnlyAPaneChangeIsAnnounced)
{
    QSignalSpy spy(&manager, &QBPreferencesManager::preferencesDidChange);
    // Setting a value directly is silent; the signal comes only when a pane reports a change
    // through the notifier.
    manager.setShowGuides(false);
    EXPECT_EQ(spy.count(), 0);
    // Two bare objects are enough, since the test only counts the signal that one report sets off.
    QObject pane, changed;
    manager.changeNotifier().viewControllerDidChange(&pane, &changed);
    EXPECT_EQ(spy.count(), 1);
}

} // namespace
