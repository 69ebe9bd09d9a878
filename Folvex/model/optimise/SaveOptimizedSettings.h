#pragma once

#include "model/optimise/RZPDFOptimizeSettings.h"
#include "platform/UserDefaultsBacked.h"

#include <QList>

// The fifteen settings of the Save Optimized sheet, each kept in the user defaults under its
// own name as it is changed (so Cancel keeps edits) and shared by every document. Format codes:
// 0 keep, 1 lossless, 2 JPEG; quality indexes 0 to 4, lowest first. Widget-free; main thread.
class SaveOptimizedSettings
{
public:
    explicit SaveOptimizedSettings(UserDefaults &storage);

    UserDefaultsBacked<bool> colorResample;
    UserDefaultsBacked<qint64> colorToDPI;
    UserDefaultsBacked<qint64> colorAboveDPI;
    UserDefaultsBacked<qint64> colorFormat;
    UserDefaultsBacked<qint64> colorQuality;
    UserDefaultsBacked<bool> grayResample;
    UserDefaultsBacked<qint64> grayToDPI;
    UserDefaultsBacked<qint64> grayAboveDPI;
    UserDefaultsBacked<qint64> grayFormat;
    UserDefaultsBacked<qint64> grayQuality;
    UserDefaultsBacked<bool> monochromeResample;
    UserDefaultsBacked<qint64> monochromeToDPI;
    UserDefaultsBacked<qint64> monochromeAboveDPI;
    UserDefaultsBacked<bool> removeMetadata;
    UserDefaultsBacked<bool> optimizeIfSaving;

    // The quality pop-ups mean nothing for lossless.
    bool colorEnableQualityControls() const { return colorFormat.value() != 1; }
    bool grayEnableQualityControls() const { return grayFormat.value() != 1; }

    // What the optimiser gets, read afresh: quality 20 × (index + 1) − 1; a class that is not
    // resampled has no target.
    RZPDFOptimizeSettings settings() const;
    // Stores every default (values, not removals).
    void resetToDefaults();
};
