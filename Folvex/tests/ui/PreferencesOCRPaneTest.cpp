/*
 * Checks the OCR preferences pane against a settings file in a temporary directory. The first test
 * ticks a language and follows it through the stored list to the codes given to Tesseract. The
 * second builds the list of sounds from a folder and follows a choice in the pane to the tag that
 * is stored.
 */
#include "platform/UserDefaults.h"
#include "services/ocr/OcrLanguageCodes.h"
#include "services/ocr/OcrLanguages.h"
#include "services/ocr/QBSystemSounds.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/ocr/OcrLanguageTable.h"
#include "ui/preferences/QBPreferencesOCRViewController.h"

#include <QComboBox>
#include <QFile>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(PreferencesOCRPane, LanguagesShowSortedAndAClickStoresTheWholeList)
{
    QTemporaryDir config;
    UserDefaults defaults(config.filePath(u"prefs.conf"_s));
    QBPreferencesManager preferences(defaults);
    QBPreferencesOCRViewController pane(preferences, {});
    QTableWidget *table = pane.languageTable();
    ASSERT_EQ(table->rowCount(), 15);
    EXPECT_EQ(table->item(0, 0)->text(), u"Catalan"_s);
    EXPECT_EQ(table->item(14, 0)->text(), u"Welsh"_s);
    EXPECT_FALSE(defaults.hasStoredValue(u"ocrLanguages"_s)) << "nothing is stored before a click";
    QSignalSpy changed(&preferences, &QBPreferencesManager::preferencesDidChange);
    pane.setDelegate(&preferences.changeNotifier());
    // One tick must store all 15 languages, the unticked ones included, and announce the change
    // once.
    table->item(14, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(changed.count(), 1);
    const QVariantList stored = OcrLanguages::sentList(defaults);
    EXPECT_EQ(stored.size(), 15);
    EXPECT_TRUE(ocrTesseractCodes(stored).contains(u"cym"_s));
}

TEST(PreferencesOCRPane, SoundChoicesListNoneFolvexThenTheThemeFromTag101)
{
    QTemporaryDir folder;
    for (const QString &name : {u"complete.oga"_s, u"bell.oga"_s, u"notes.txt"_s}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The text file is skipped and the sounds are sorted by name, so bell gets tag 101 and
    // complete 102.
    const QList<QBSystemSound> sounds = QBSystemSounds::systemSounds({folder.path()});
    ASSERT_EQ(sounds.size(), 2);
    EXPECT_EQ(sounds[0].name, u"bell"_s);
    EXPECT_EQ(sounds[1].tag, 102);

    QTemporaryDir config;
    UserDefaults defaults(config.filePath(u"prefs.conf"_s));
    QBPreferencesManager preferences(defaults);
    QBPreferencesOCRViewController pane(preferences, sounds);
    const QList<QComboBox *> choices = pane.findChildren<QComboBox *>();
    ASSERT_EQ(choices.size(), 2);
    // The four entries are none, Folvex's own, bell and complete, so index 3 stands for tag 102.
    EXPECT_EQ(choices[0]->count(), 4);
    EXPECT_EQ(choices[0]->currentIndex(), 1) << "Folvex's own sound by default";
    choices[1]->setCurrentIndex(3);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // emits it.
    Q_EMIT choices[1]->activated(3);
    EXPECT_EQ(preferences.ocrFailedSoundTag(), 102);
}

} // namespace
