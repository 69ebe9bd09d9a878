/*
 * Tests the choices behind an export and the hand-over of its result. ExportChoices takes its
 * languages, target, resolution, colour mode and one-file-per-page wish from UserDefaults and
 * stores them in save() or exportCode(); the tests show this by making a second object on the same
 * defaults. ExportResult offers a path in a private folder to write to, and placeAt then puts what
 * was written at the user's place. Preferences lie in a temporary folder, so no test sees the
 * marks of another.
 */
#include "model/export/ExportChoices.h"
#include "model/export/ExportResult.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVariantMap>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ExportChoicesTest : public ::testing::Test
{
protected:
    // Keeps the order of the list, so joined codes compare equal only when both marks and order
    // agree.
    QStringList enabledCodes(const ExportChoices &choices) const
    {
        QStringList codes;
        for (const auto &language : choices.languages()) {
            if (language.enabled)
                codes.append(language.code);
        }
        return codes;
    }
    // An entry in the form the preferences hold it. Its name is none of today's defaults, so a
    // list that kept stored names would sort differently.
    QVariantMap storedLanguage(const QString &code, bool enabled) const
    {
        return {{u"languageName"_s, u"old name"_s}, {u"languageCode"_s, code}, {u"languageEnabled"_s, enabled}};
    }

    // Must stay declared ahead of m_defaults, whose path is made from it: members are built in
    // this order and destroyed in reverse.
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(u"prefs.conf"_s)};
};

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns nothing because ASSERT_TRUE needs a void function. A failure is recorded but ends just
// this helper, and the calling test runs on. The file is closed on return, so the bytes are there
// for the next step.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// First use enables the interface's language among the 21, sorted by name; later uses keep the
// stored marks.
TEST_F(ExportChoicesTest, FirstUseEnablesTheInterfaceLanguage)
{
    // Japanese is not among the offered languages, so "ja" enables none.
    const struct
    {
        const char *locale;
        QStringList enabled;
    } cases[] = {{"de", {u"LANG_GER"_s}}, {"it", {u"LANG_ITA"_s}}, {"en", {u"LANG_ENG"_s}}, {"ja", {}}};
    for (const auto &c : cases) {
        // Each locale needs preferences of its own, since stored marks end the first use.
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath(u"prefs.conf"_s));
        ExportChoices choices(defaults, QString::fromLatin1(c.locale));
        ASSERT_EQ(choices.languages().size(), 21) << c.locale;
        // Compared as std::string so that a failure prints the codes in readable form.
        EXPECT_EQ(enabledCodes(choices).join(u' ').toStdString(), c.enabled.join(u' ').toStdString()) << c.locale;
        EXPECT_EQ(choices.languages().first().name, u"Basque"_s);
        EXPECT_EQ(choices.languages().last().name, u"Welsh"_s);
        // The answer goes by the marks that were stored before, so it is -1 even where the
        // interface language has just been enabled.
        EXPECT_EQ(choices.firstEnabledLanguage(), -1) << "nothing was stored enabled";
        choices.save();
        // Made with another locale on purpose: French must not be enabled now. This holds after
        // "ja" as well, where the stored list has no mark at all.
        ExportChoices again(defaults, u"fr"_s);
        EXPECT_EQ(enabledCodes(again).join(u' ').toStdString(), c.enabled.join(u' ').toStdString()) << "first use is over: " << c.locale;
    }
}

// A stored list loses the languages no longer offered, gains those added since (unchecked), and
// takes the names of today's defaults.
TEST_F(ExportChoicesTest, AStoredListIsBroughtUpToDate)
{
    QVariantList stored;
    // Stores 20 of the 21 defaults, with Welsh missing and Polish alone enabled.
    for (const auto &language : ExportChoices::defaultConvertLanguages()) {
        if (language.code != "LANG_WEL"_L1)
            stored.append(storedLanguage(language.code, language.code == "LANG_POL"_L1));
    }
    // Enabled, so that dropping the language has to take its mark along too.
    stored.insert(3, storedLanguage(u"LANG_JPN"_s, true));
    stored.append(storedLanguage(u"LANG_XYZ"_s, false));
    m_defaults.setObject(u"convertLanguages"_s, stored);
    ExportChoices choices(m_defaults, u"de"_s);
    QStringList codes;
    for (const auto &language : choices.languages())
        codes.append(language.code);
    EXPECT_FALSE(codes.contains(u"LANG_JPN"_s));
    EXPECT_TRUE(codes.contains(u"LANG_WEL"_s));
    // Without a default to name it, the unknown code has an empty name and sorts ahead of Basque.
    EXPECT_EQ(codes.first().toStdString(), "LANG_XYZ") << "a code without a default loses its name";
    EXPECT_EQ(enabledCodes(choices).join(u' ').toStdString(), "LANG_POL");
    // The index is used in the next lines, so a -1 has to stop the test here.
    ASSERT_GE(choices.firstEnabledLanguage(), 0);
    EXPECT_EQ(choices.languages().at(choices.firstEnabledLanguage()).code.toStdString(), "LANG_POL");
    choices.setLanguageEnabled(choices.firstEnabledLanguage(), false);
    choices.save();
    const QVariantList saved = m_defaults.arrayForKey(u"convertLanguages"_s);
    // The size was 22 before as well: 20 defaults, Japanese and the unknown code. Japanese went
    // and Welsh came, so the loop below has to look at the entries themselves.
    EXPECT_EQ(saved.size(), 22) << "the 21 and the unknown code";
    for (const QVariant &entry : saved) {
        EXPECT_NE(entry.toMap().value(u"languageCode"_s), u"LANG_JPN"_s);
        EXPECT_FALSE(entry.toMap().value(u"languageEnabled"_s).toBool());
    }
}

// Each target shows its own options, and only image targets may write a file per page.
TEST_F(ExportChoicesTest, TargetsShowTheirOptions)
{
    const struct
    {
        int tag;
        bool showsOptions;
        // Targets without options still answer with the images tab, though no tab is shown for
        // them.
        ExportChoices::OptionsTab tab;
        // What exportToSeparateFiles() answers with the user's wish off and on. TIFF follows the
        // wish, JPEG and PNG answer yes either way, and the others no.
        bool separateWithout, separateWith;
        // The name with the wish switched off. JPEG and PNG have no extension, because their
        // result is a folder of pages.
        const char *name;
    } cases[] = {
        {ExportChoices::docx, true, ExportChoices::OptionsTab::languages, false, false, "Report.docx"},
        {ExportChoices::plainText, false, ExportChoices::OptionsTab::images, false, false, "Report.txt"},
        {ExportChoices::richText, false, ExportChoices::OptionsTab::images, false, false, "Report.rtf"},
        {ExportChoices::flattenedPDF, false, ExportChoices::OptionsTab::images, false, false, "Report.pdf"},
        {ExportChoices::tiff, true, ExportChoices::OptionsTab::images, false, true, "Report.tiff"},
        {ExportChoices::jpeg, true, ExportChoices::OptionsTab::images, true, true, "Report"},
        {ExportChoices::png, true, ExportChoices::OptionsTab::images, true, true, "Report"},
    };
    ExportChoices choices(m_defaults, u"en"_s);
    EXPECT_EQ(choices.conversionType(), ExportChoices::docx) << "nothing stored";
    for (const auto &c : cases) {
        choices.selectConversionType(c.tag);
        EXPECT_EQ(choices.showsOptions(), c.showsOptions) << c.tag;
        EXPECT_EQ(choices.optionsTab(), c.tab) << c.tag;
        choices.setExportToSeparateFilesPreference(false);
        EXPECT_EQ(choices.exportToSeparateFiles(), c.separateWithout) << c.tag;
        // Must come before the wish is switched on, as the name depends on it: a TIFF in one file
        // ends in .tiff.
        EXPECT_EQ(ExportChoices::resultName(u"Report"_s, c.tag, choices.exportToSeparateFiles()).toStdString(), c.name);
        choices.setExportToSeparateFilesPreference(true);
        EXPECT_EQ(choices.exportToSeparateFiles(), c.separateWith) << c.tag;
    }
    // PNG was the last valid choice, so falling back to docx shows that an unknown tag does not
    // keep the former target.
    choices.selectConversionType(12345);
    EXPECT_EQ(choices.conversionType(), ExportChoices::docx) << "a tag no target has";
}

// JPEG has no one-bit pages: choosing it turns one bit into grey, which TIFF then keeps.
TEST_F(ExportChoicesTest, JPEGTurnsOneBitIntoGrey)
{
    ExportChoices choices(m_defaults, u"en"_s);
    choices.selectConversionType(ExportChoices::tiff);
    choices.setColorMode(ExportChoices::oneBit);
    EXPECT_EQ(choices.bitsPerPixel(), 1);
    choices.selectConversionType(ExportChoices::jpeg);
    EXPECT_FALSE(choices.oneBitEnabled());
    EXPECT_EQ(choices.colorMode(), ExportChoices::grayscale);
    choices.setColorMode(ExportChoices::oneBit);
    EXPECT_EQ(choices.colorMode(), ExportChoices::grayscale) << "not while disabled";
    choices.selectConversionType(ExportChoices::tiff);
    EXPECT_TRUE(choices.oneBitEnabled());
    // Going back to TIFF makes one bit available again but does not bring it back.
    EXPECT_EQ(choices.colorMode(), ExportChoices::grayscale);
    EXPECT_EQ(choices.bitsPerPixel(), 8);
    choices.setDpi(150);
    EXPECT_EQ(choices.dpi(), 200) << "only the offered resolutions";
}

// Export saves the five choices and answers 1, or 1001 for a flattened PDF of a document that
// may not be printed in full; the next panel starts from them.
TEST_F(ExportChoicesTest, ExportSavesTheChoices)
{
    {
        // The block ends this object's life before the next one is made, so what the second shows
        // came through the defaults.
        ExportChoices choices(m_defaults, u"en"_s);
        choices.selectConversionType(ExportChoices::flattenedPDF);
        // The argument says whether the document may be printed in full. It decides for a
        // flattened PDF alone: PNG is exported below with false as well.
        EXPECT_EQ(choices.exportCode(false), ExportChoices::flatteningNotPermitted);
        EXPECT_EQ(choices.exportCode(true), ExportChoices::exported);
        choices.selectConversionType(ExportChoices::png);
        choices.setColorMode(ExportChoices::grayscale);
        choices.setDpi(600);
        choices.setExportToSeparateFilesPreference(true);
        EXPECT_EQ(choices.exportCode(false), ExportChoices::exported);
    }
    for (const char *key : {"convertLanguages", "exportOption", "exportDPI", "exportColorMode", "exportSeparateImages"})
        EXPECT_TRUE(m_defaults.hasStoredValue(QString::fromLatin1(key))) << key;
    const ExportChoices again(m_defaults, u"en"_s);
    EXPECT_EQ(again.conversionType(), ExportChoices::png);
    EXPECT_EQ(again.colorMode(), ExportChoices::grayscale);
    EXPECT_EQ(again.dpi(), 600);
    EXPECT_TRUE(again.exportToSeparateFilesPreference());
}

// A result replaces what is at its place only once it is there whole; a failure leaves the old
// item, and the private folder goes with the result.
TEST_F(ExportChoicesTest, AResultIsPutInPlaceWhole)
{
    // Kept outside the block, so that the folder can be looked for after both results are gone.
    QString folder;
    {
        ExportResult file(u"Report.txt"_s);
        ASSERT_TRUE(file.isValid());
        folder = QFileInfo(file.path()).absolutePath();
        EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(u"com.quenbrook.folvex.export"_s));
        writeFile(file.path(), "new");
        const QString target = m_dir.filePath(u"Report.txt"_s);
        writeFile(target, "old");
        QString error;
        // The folder of the target is missing. The attempt fails with a message but does not use
        // the result up, since the next call places the same file.
        EXPECT_FALSE(file.placeAt(m_dir.filePath(u"missing/Report.txt"_s), &error));
        EXPECT_FALSE(error.isEmpty());
        ASSERT_TRUE(file.placeAt(target, &error)) << qPrintable(error);
        EXPECT_EQ(contentsOf(target), "new");

        ExportResult pages(u"Report"_s);
        ASSERT_TRUE(QDir().mkpath(pages.path()));
        writeFile(QDir(pages.path()).filePath(u"Page 0001.jpg"_s), "page");
        const QString place = m_dir.filePath(u"Pages"_s);
        // The target exists and holds a file. That file must be gone afterwards, so the folder is
        // replaced and not merged with the new one.
        ASSERT_TRUE(QDir().mkpath(place));
        writeFile(QDir(place).filePath(u"old.txt"_s), "old");
        ASSERT_TRUE(pages.placeAt(place, &error)) << qPrintable(error);
        EXPECT_EQ(QDir(place).entryList(QDir::Files), QStringList{u"Page 0001.jpg"_s});

        // One listing includes hidden entries and the other does not. They agree just when nothing
        // hidden was left behind.
        const QStringList all = QDir(m_dir.path()).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot);
        EXPECT_EQ(all, QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            << "no staging folder is left beside the targets";
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
}
