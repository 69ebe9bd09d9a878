#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>

// One scanner the system offers.
struct ScannerDevice
{
    QString name;
    QString vendor;
    QString model;
    QString type;
    // A device reached over the network ("net:" names).
    bool isShared() const { return name.startsWith(QStringLiteral("net:")); }
};

// What a scanner offers for a scan.
struct ScannerOptions
{
    // "Color", "Gray" and "Lineart" as the scanner offers them.
    QStringList modes;
    QList<int> resolutions;
    QStringList sources;
};

// What a scan asks for: empty and zero values leave the scanner's own setting.
struct ScanRequest
{
    QString mode;
    int resolution = 0;
    QString source;
    // A quick low-resolution overview instead of the scan.
    bool preview = false;
};

// The system's scanners through SANE, loaded when first asked for (a system without SANE has
// no scanners). SANE is not thread-safe: every call here takes the one lock, so a scan on a
// worker thread holds off the device list meanwhile. Any thread.
namespace SaneScanner {

// Whether SANE could be loaded and started.
bool available();
// Local and network devices; empty without SANE.
QList<ScannerDevice> devices();
// The device's modes, resolutions and sources; none when it cannot be opened.
std::optional<ScannerOptions> options(const QString &device);

struct ScanResult
{
    // Gray (8 or 16 bits), one-bit (bit set: black) or RGB, at the scan's resolution.
    QImage image;
    // Why there is no image: empty when the scan was cancelled.
    QString error;
    bool cancelled = false;
};
// Scans one page; `progress` gets the share read so far (0 to 1) and `cancel` is looked at
// between reads.
ScanResult scan(const QString &device, const ScanRequest &request, const std::function<void(double)> &progress,
                const std::atomic<bool> &cancel);

} // namespace SaneScanner
