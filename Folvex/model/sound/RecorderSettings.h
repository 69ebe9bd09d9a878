#pragma once

#include <QString>
#include <QtGlobal>

class UserDefaults;

// What a new recording is made with, from the user defaults, and how its level is shown.
struct RecorderSettings
{
    static inline const QString samplingRateKey = QStringLiteral("SoundRecorderSamplingRate");
    static inline const QString bitsPerChannelKey = QStringLiteral("SoundRecorderBitsPerChannel");
    static inline const QString stereoKey = QStringLiteral("SoundRecorderStereo");
    // The level meter's range: peak power in decibels (−160 to 0) × 0.25.
    static constexpr double levelMinimum = -40;
    static constexpr double levelMaximum = 0;
    // A recording stops by itself at this many samples (64 MB), well inside what the
    // annotation reads back.
    static constexpr qint64 maxSamples = qint64(32) << 20;

    qint64 sampleRate = 44100;
    qint64 bitsPerChannel = 16;
    qint64 channels = 1;

    // Registers the defaults (44 100 Hz, 16 bits, mono), then reads them; a rate outside
    // 8 000–192 000 Hz is taken as 44 100.
    static RecorderSettings fromDefaults(UserDefaults &defaults);
    // The sample size stored in the annotation: 8-bit recordings keep 8 bits, every other 16.
    qint64 storedBits() const { return bitsPerChannel == 8 ? 8 : 16; }
    // The longest recording, in milliseconds.
    qint64 maxMilliseconds() const { return maxSamples * 1000 / (sampleRate * channels); }

    // The peak power of channel 0 in `samples` (signed 16-bit, interleaved), in decibels
    // relative to full scale: 0 or less, −160 for silence.
    static double peakDecibels(const qint16 *samples, qsizetype count, qint64 channels);
    // The meter's value for a peak power.
    static double level(double peakDecibels);
};
