#pragma once

#include "platform/SaneScanner.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// Scanning for the application: the scanners grouped by where they are, what each offers, and
// scans (or overviews) made on a worker thread with progress and cancel, each written as a
// file into a private folder. One scan at a time per backend. Main thread, but scanToFile,
// which runs on any thread.
class ScannerBackend : public QObject
{
    Q_OBJECT
public:
    // The list's two groups: devices of this computer and network devices.
    static inline const QString devicesTitle = u"Devices"_s;
    static inline const QString sharedTitle = u"Shared"_s;
    // The modes a user chooses from.
    enum class Mode { color, gray, lineart };
    struct Settings
    {
        Mode mode = Mode::color;
        // 0: the scanner's own.
        int resolution = 0;
        QString source;
    };
    struct Outcome
    {
        // The scan's file (a scan) or image (an overview); neither after an error or a cancel.
        QString file;
        QImage overview;
        QString error;
        bool cancelled = false;
    };

    explicit ScannerBackend(QObject *parent = nullptr);
    // Cancels a scan under way; its result is dropped.
    ~ScannerBackend() override;

    // "ScanLog": scanning's diagnostic lines, "[Scan] " first, while the setting is on.
    static inline const QString scanLogKey = u"ScanLog"_s;
    static void scanLog(const QString &message);

    static QString locationTitle(const ScannerDevice &device);
    // The SANE name of the mode ("Color", "Gray", "Lineart").
    static QString modeName(Mode mode);

    bool isScanning() const { return m_running != nullptr; }
    // Starts a scan into `folder` (or an overview); false when one is under way. Ends in
    // progressChanged reports and then one of finished.
    bool start(const QString &device, const Settings &settings, bool overview, const QString &folder);
    void cancel();

    // A scan written as a TIFF of a new name in `folder`, with its resolution (uncompressed: it
    // is read again at once), or an overview image; blocks.
    static Outcome scanToFile(const QString &device, const Settings &settings, bool overview, const QString &folder,
                              const std::function<void(double)> &progress, const std::atomic<bool> &cancel);

Q_SIGNALS:
    void progressChanged(double share);
    void finished(const ScannerBackend::Outcome &outcome);

private:
    struct Run;
    std::shared_ptr<Run> m_running;
};
