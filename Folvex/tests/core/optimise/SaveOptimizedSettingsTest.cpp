/*
 * Checks the settings for optimising a PDF on save and the typed values in user defaults that hold
 * them. Each value is read through to the defaults and falls back when the stored one is missing
 * or of another type. SaveOptimizedSettings gathers those values into one settings object, turning
 * format codes and quality indexes into an image format with a quality. Every test gets its own
 * preferences file in a temporary folder.
 */
#include "model/optimise/SaveOptimizedSettings.h"
#include "platform/UserDefaultsBacked.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class SaveOptimizedSettingsTest : public ::testing::Test
{
protected:
    // The folder has to be declared before the defaults: its path is needed to construct them, and
    // it is then destroyed after them.
    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(u"prefs.ini"_s)};
};

template<typename Format>
int qualityOf(const RZPDFImageFormat &format)
{
    // std::get throws when another format is held, so reading a quality this way also checks the
    // kind of format.
    return std::get<Format>(format).quality;
}

} // namespace

TEST_F(SaveOptimizedSettingsTest, BackedValuesReadTheirDefaultForAbsentOrWrongValues)
{
    UserDefaultsBacked<qint64> dpi(u"colorToDPI"_s, 150, defaults);
    UserDefaultsBacked<bool> flag(u"removeMetadata"_s, true, defaults);
    UserDefaultsBacked<std::optional<qint64>> limit(u"limit"_s, std::nullopt, defaults);
    EXPECT_EQ(dpi.value(), 150);
    EXPECT_TRUE(flag.value());
    // Reading a default does not store it.
    EXPECT_FALSE(defaults.hasStoredValue(u"colorToDPI"_s));
    // Text under a number and a number under a flag are not converted; both read as their default.
    defaults.setObject(u"colorToDPI"_s, u"high"_s);
    defaults.setObject(u"removeMetadata"_s, 72);
    EXPECT_EQ(dpi.value(), 150);
    EXPECT_TRUE(flag.value());
    dpi.setValue(300);
    flag.setValue(false);
    EXPECT_EQ(dpi.value(), 300);
    EXPECT_FALSE(flag.value());
    limit.setValue(12);
    EXPECT_EQ(limit.value(), 12);
    // An empty optional removes the key, since there is no stored form for "no value".
    limit.setValue(std::nullopt);
    EXPECT_FALSE(defaults.hasStoredValue(u"limit"_s));
    // Resetting writes the default out as a stored value; it does not remove the key.
    dpi.reset();
    EXPECT_TRUE(defaults.hasStoredValue(u"colorToDPI"_s));
    EXPECT_EQ(dpi.value(), 150);
}

TEST_F(SaveOptimizedSettingsTest, SettingsFromEmptyDefaultsAndEachChange)
{
    SaveOptimizedSettings store(defaults);
    RZPDFOptimizeSettings settings = store.settings();
    EXPECT_EQ(settings.colorToDPI, 150);
    EXPECT_EQ(settings.colorAboveDPI, 200);
    EXPECT_EQ(qualityOf<ImageFormat::keep>(settings.colorFormat), 59);
    EXPECT_EQ(settings.grayToDPI, 150);
    EXPECT_EQ(settings.grayAboveDPI, 200);
    EXPECT_EQ(qualityOf<ImageFormat::keep>(settings.grayFormat), 59);
    EXPECT_EQ(settings.monochromeToDPI, 150);
    EXPECT_EQ(settings.monochromeAboveDPI, 250);
    EXPECT_TRUE(settings.removeMetadata);
    EXPECT_TRUE(settings.optimizeIfSaving);

    // Turning resampling off empties the target DPI in the settings, while the stored 150 stays
    // for when it is turned on again. Format 1 is lossless, which has no quality to adjust, and
    // format 2 is JPEG, where quality index 0 means 19.
    store.colorResample.setValue(false);
    store.colorFormat.setValue(1);
    store.colorQuality.setValue(4);
    store.grayFormat.setValue(2);
    store.grayQuality.setValue(0);
    store.monochromeResample.setValue(false);
    settings = store.settings();
    EXPECT_EQ(settings.colorToDPI, std::nullopt);
    EXPECT_EQ(store.colorToDPI.value(), 150);
    EXPECT_TRUE(std::holds_alternative<ImageFormat::lossless>(settings.colorFormat));
    EXPECT_FALSE(store.colorEnableQualityControls());
    EXPECT_EQ(qualityOf<ImageFormat::jpeg>(settings.grayFormat), 19);
    EXPECT_TRUE(store.grayEnableQualityControls());
    EXPECT_EQ(settings.monochromeToDPI, std::nullopt);
    EXPECT_EQ(settings.monochromeAboveDPI, 250);
    // A code the sheet does not offer keeps the compression at the index's quality.
    store.colorFormat.setValue(7);
    // Index 3 means quality 79.
    store.colorQuality.setValue(3);
    EXPECT_EQ(qualityOf<ImageFormat::keep>(store.settings().colorFormat), 79);

    // All fifteen keys must be present afterwards, including those this test never changed.
    store.resetToDefaults();
    for (const QString &key : {u"colorResample"_s, u"colorToDPI"_s, u"colorAboveDPI"_s, u"colorFormat"_s,
                               u"colorQuality"_s, u"grayResample"_s, u"grayToDPI"_s, u"grayAboveDPI"_s, u"grayFormat"_s,
                               u"grayQuality"_s, u"monochromeResample"_s, u"monochromeToDPI"_s,
                               u"monochromeAboveDPI"_s, u"removeMetadata"_s, u"optimizeIfSaving"_s})
        EXPECT_TRUE(defaults.hasStoredValue(key)) << key.toStdString();
    EXPECT_EQ(qualityOf<ImageFormat::keep>(store.settings().colorFormat), 59);
    EXPECT_EQ(store.settings().colorToDPI, 150);
}
