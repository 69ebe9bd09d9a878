/*
 * Reads recording settings from the stored defaults and turns 16-bit samples into a peak in
 * decibels and a meter level.
 */
#include "model/sound/RecorderSettings.h"

#include "platform/UserDefaults.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double silence = -160;

} // namespace

RecorderSettings RecorderSettings::fromDefaults(UserDefaults &defaults)
{
    defaults.registerDefaults({{samplingRateKey, 44100}, {bitsPerChannelKey, 16}, {stereoKey, false}});
    RecorderSettings settings;
    const qint64 rate = defaults.integerForKey(samplingRateKey);
    // A rate outside this range keeps the structure's own initial value.
    if (rate >= 8000 && rate <= 192000)
        settings.sampleRate = rate;
    settings.bitsPerChannel = defaults.integerForKey(bitsPerChannelKey);
    settings.channels = defaults.boolForKey(stereoKey) ? 2 : 1;
    return settings;
}

// Only the first channel is measured: with two channels, samples 0, 2, 4 and so on. A peak of
// 16384 gives about -6 dB; silence returns early, as zero has no logarithm.
double RecorderSettings::peakDecibels(const qint16 *samples, qsizetype count, qint64 channels)
{
    int peak = 0;
    for (qsizetype i = 0; i < count; i += std::max<qint64>(channels, 1))
        peak = std::max(peak, std::abs(int(samples[i])));
    if (peak == 0)
        return silence;
    return std::max(silence, 20 * std::log10(std::min(1.0, peak / 32767.0)));
}

// Maps -160…0 to -40…0: -20 dB gives -5.
double RecorderSettings::level(double peakDecibels)
{
    return std::clamp(peakDecibels, silence, 0.0) * 0.25;
}
