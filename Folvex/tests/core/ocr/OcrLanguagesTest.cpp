/*
 * Checks which OCR languages are shown, stored and sent to the recogniser. A stored list is merged
 * with the built-in table of fifteen languages, the interface language decides what is on when
 * there is no stored choice, and the result can be stored again and turned into Tesseract codes.
 * The tests follow that path from an absent or odd stored value to the codes sent.
 */
#include "platform/UserDefaults.h"
#include "services/ocr/OcrLanguageCodes.h"
#include "services/ocr/OcrLanguages.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QStringList enabledNames(const QList<OcrLanguageEntry> &entries)
{
    QStringList names;
    for (const OcrLanguageEntry &entry : entries) {
        if (entry.languageEnabled)
            names.append(entry.languageName);
    }
    return names;
}

// Builds the map through the entry's own toMap(), so the tests do not spell out the stored keys.
QVariantMap stored(const QString &name, int number, bool enabled)
{
    return OcrLanguageEntry{name, number, enabled}.toMap();
}

TEST(OcrLanguages, WithoutAStoredListTheTableShowsWithTheInterfaceLanguageOn)
{
    // The codes nb, no and nn all switch on the single Norwegian entry. Japanese, checked after
    // the loop, is not in the table, so nothing is on.
    for (const auto &[interface, enabled] : {std::pair{u"fr"_s, u"French"_s}, {u"en"_s, u"English"_s}, {u"nb"_s, u"Norwegian"_s},
                                             {u"no"_s, u"Norwegian"_s}, {u"nn"_s, u"Norwegian"_s}, {u"cy"_s, u"Welsh"_s}}) {
        const QList<OcrLanguageEntry> shown = OcrLanguages::displayList(QVariant(), interface);
        EXPECT_EQ(shown.size(), 15) << interface.toStdString();
        EXPECT_EQ(enabledNames(shown), QStringList{enabled}) << interface.toStdString();
    }
    EXPECT_TRUE(enabledNames(OcrLanguages::displayList(QVariant(), u"ja"_s)).isEmpty());
    // The territory is dropped, and the C locale, which names no language, counts as English.
    EXPECT_EQ(OcrLanguages::interfaceLanguage(QLocale(u"fr_CA"_s)), u"fr"_s);
    EXPECT_EQ(OcrLanguages::interfaceLanguage(QLocale::c()), u"en"_s);
}

TEST(OcrLanguages, AStoredListKeepsItsChoicesGainsMissingLanguagesAndDropsNamelessEntries)
{
    QVariantList list;
    for (const OcrLanguageCode &code : ocrLanguageCodes) {
        // Number 113 is Welsh. Leaving it out gives fourteen stored entries, of which only number
        // 1, German, is on, and all carry an outdated name.
        if (code.languageEnum != 113)
            list.append(stored(u"old name"_s, code.languageEnum, code.languageEnum == 1));
    }
    list.append(stored(u"Klingon"_s, 99, true));
    // An entry with no name is dropped even though it is on.
    list.append(stored(QString(), 0, true));
    const QList<OcrLanguageEntry> shown = OcrLanguages::displayList(list, u"cy"_s);
    ASSERT_EQ(shown.size(), 16) << "fourteen stored, the unknown one, and Welsh gained";
    EXPECT_EQ(shown.first().languageName, u"English"_s) << "names come from the table";
    EXPECT_EQ(shown[14], (OcrLanguageEntry{QString(), 99, true})) << "an unknown number shows without a name";
    // The gained language is on here because it is also the interface language, cy.
    EXPECT_EQ(shown[15], (OcrLanguageEntry{u"Welsh"_s, 113, true}));
    EXPECT_EQ(enabledNames(shown), (QStringList{u"German"_s, QString(), u"Welsh"_s}));
    // Once stored as shown, the unknown entry has no name and is left out.
    EXPECT_EQ(OcrLanguages::displayList(OcrLanguages::storedList(shown), u"cy"_s).size(), 15);
}

TEST(OcrLanguages, AStoredValueOfTheWrongTypeGivesTheTable)
{
    // A string, a number and a map: none of them is a list, so each is treated as if nothing were
    // stored.
    for (const QVariant &bad : {QVariant(u"English"_s), QVariant(7), QVariant(QVariantMap{{u"a"_s, 1}})}) {
        EXPECT_EQ(OcrLanguages::displayList(bad, u"de"_s), OcrLanguages::builtInTable(u"de"_s));
    }
}

TEST(OcrLanguages, TheHelperIsSentTheStoredListOrNothing)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(u"prefs.ini"_s));
    // With nothing stored the list sent is empty; the built-in table is not sent in its place.
    EXPECT_TRUE(OcrLanguages::sentList(defaults).isEmpty());
    QList<OcrLanguageEntry> shown = OcrLanguages::sortedByName(OcrLanguages::displayList(QVariant(), u"en"_s));
    EXPECT_EQ(shown.first().languageName, u"Catalan"_s);
    // English is already on through the interface language, so switching on Catalan makes two. The
    // codes come back in the stored order, and an unknown code such as xxx yields no entry.
    shown.first().languageEnabled = true;
    OcrLanguages::store(defaults, shown);
    EXPECT_EQ(ocrTesseractCodes(OcrLanguages::sentList(defaults)), (QStringList{u"cat"_s, u"eng"_s}));
    EXPECT_EQ(ocrTesseractCodes(OcrLanguages::entriesForTesseractCodes({u"fra"_s, u"pol"_s, u"xxx"_s})),
              (QStringList{u"fra"_s, u"pol"_s}));
}

} // namespace
