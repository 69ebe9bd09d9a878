/*
 * Binds each setting to its key and default in the given storage and translates the stored values
 * into the form the optimiser takes. Reading goes through settings(), where the helpers above it
 * bring numbers from outside the expected ranges back within them. Nothing is cached in between,
 * so a changed setting shows in the next call.
 */
#include "model/optimise/SaveOptimizedSettings.h"

#include <algorithm>
#include <limits>

namespace {

// Indexes outside the pop-up's 0 to 4 are taken as its nearest end.
RZPDFImageFormat imageFormat(qint64 code, qint64 qualityIndex)
{
    // Index 0 gives 19, the default 2 gives 20 × 3 − 1 = 59, and 4 gives 99. Clamping before the
    // arithmetic also keeps a huge stored index from overflowing.
    const int quality = int(20 * (std::clamp<qint64>(qualityIndex, 0, 4) + 1) - 1);
    switch (code) {
    case 1:
        return ImageFormat::lossless{};
    case 2:
        return ImageFormat::jpeg{quality};
    // Code 0 and any unknown stored code leave the format as it is.
    default:
        return ImageFormat::keep{quality};
    }
}

// Resolutions are read as ints; stored numbers beyond are taken as the largest.
int resolution(qint64 dpi)
{
    // A negative number becomes 0.
    return int(std::clamp<qint64>(dpi, 0, std::numeric_limits<int>::max()));
}

std::optional<int> target(bool resample, qint64 dpi)
{
    return resample ? std::optional<int>(resolution(dpi)) : std::nullopt;
}

} // namespace

SaveOptimizedSettings::SaveOptimizedSettings(UserDefaults &storage)
    : colorResample(QStringLiteral("colorResample"), true, storage),
      colorToDPI(QStringLiteral("colorToDPI"), 150, storage),
      colorAboveDPI(QStringLiteral("colorAboveDPI"), 200, storage),
      colorFormat(QStringLiteral("colorFormat"), 0, storage),
      colorQuality(QStringLiteral("colorQuality"), 2, storage),
      grayResample(QStringLiteral("grayResample"), true, storage),
      grayToDPI(QStringLiteral("grayToDPI"), 150, storage),
      grayAboveDPI(QStringLiteral("grayAboveDPI"), 200, storage),
      grayFormat(QStringLiteral("grayFormat"), 0, storage),
      grayQuality(QStringLiteral("grayQuality"), 2, storage),
      monochromeResample(QStringLiteral("monochromeResample"), true, storage),
      monochromeToDPI(QStringLiteral("monochromeToDPI"), 150, storage),
      monochromeAboveDPI(QStringLiteral("monochromeAboveDPI"), 250, storage),
      removeMetadata(QStringLiteral("removeMetadata"), true, storage),
      optimizeIfSaving(QStringLiteral("optimizeIfSaving"), true, storage)
{
}

RZPDFOptimizeSettings SaveOptimizedSettings::settings() const
{
    RZPDFOptimizeSettings settings;
    // With resampling off the target is empty, though the DPI stays stored for when it is turned
    // on again; the threshold below is passed either way.
    settings.colorToDPI = target(colorResample.value(), colorToDPI.value());
    settings.colorAboveDPI = resolution(colorAboveDPI.value());
    settings.colorFormat = imageFormat(colorFormat.value(), colorQuality.value());
    settings.grayToDPI = target(grayResample.value(), grayToDPI.value());
    settings.grayAboveDPI = resolution(grayAboveDPI.value());
    settings.grayFormat = imageFormat(grayFormat.value(), grayQuality.value());
    settings.monochromeToDPI = target(monochromeResample.value(), monochromeToDPI.value());
    settings.monochromeAboveDPI = resolution(monochromeAboveDPI.value());
    settings.removeMetadata = removeMetadata.value();
    settings.optimizeIfSaving = optimizeIfSaving.value();
    return settings;
}

void SaveOptimizedSettings::resetToDefaults()
{
    // Two loops, as the bool and qint64 settings are unrelated types. A new setting must be added
    // to one of these lists, or a reset leaves it alone.
    for (UserDefaultsBacked<bool> *setting : {&colorResample, &grayResample, &monochromeResample, &removeMetadata,
                                              &optimizeIfSaving})
        setting->reset();
    for (UserDefaultsBacked<qint64> *setting : {&colorToDPI, &colorAboveDPI, &colorFormat, &colorQuality, &grayToDPI,
                                                &grayAboveDPI, &grayFormat, &grayQuality, &monochromeToDPI,
                                                &monochromeAboveDPI})
        setting->reset();
}
