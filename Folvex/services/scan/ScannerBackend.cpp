#include "services/scan/ScannerBackend.h"

#include "platform/QBLogging.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPointer>
#include <QTemporaryFile>
#include <QThreadPool>

namespace {

// The scan as an uncompressed TIFF (gray or colour), written as fast as the scanner's bytes
// arrive: it is read again at once. It carries the scanner's resolution, so that the page made
// of it (and its compressed layers) has the size of the area scanned. One-bit scans go in as
// gray, the form the import keeps gray (a black-and-white scan is made one-bit again afterwards).
bool writeScan(QImage image, QIODevice &file)
{
    const bool gray = image.isGrayscale() || image.depth() == 1;
    image.convertTo(gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    QImageWriter writer(&file, "tiff");
    writer.setCompression(0);
    return writer.write(image);
}

} // namespace

// What the worker and the backend share: the worker may outlive the backend.
struct ScannerBackend::Run
{
    std::atomic<bool> cancel = false;
};

ScannerBackend::ScannerBackend(QObject *parent) : QObject(parent) {}

ScannerBackend::~ScannerBackend()
{
    cancel();
}

void ScannerBackend::scanLog(const QString &message)
{
    if (UserDefaults::standard().boolForKey(scanLogKey))
        QBLogging::write(u"[Scan] "_s + message);
}

QString ScannerBackend::locationTitle(const ScannerDevice &device)
{
    return device.isShared() ? sharedTitle : devicesTitle;
}

QString ScannerBackend::modeName(Mode mode)
{
    switch (mode) {
    case Mode::gray:
        return u"Gray"_s;
    case Mode::lineart:
        return u"Lineart"_s;
    case Mode::color:
        break;
    }
    return u"Color"_s;
}

bool ScannerBackend::start(const QString &device, const Settings &settings, bool overview, const QString &folder)
{
    if (m_running)
        return false;
    auto run = std::make_shared<Run>();
    m_running = run;
    const QPointer<ScannerBackend> self(this);
    QThreadPool::globalInstance()->start([self, run, device, settings, overview, folder] {
        const auto progress = [self, run](double share) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, run, share] {
                if (self && self->m_running == run)
                    Q_EMIT self->progressChanged(share);
            }, Qt::QueuedConnection);
        };
        const Outcome outcome = scanToFile(device, settings, overview, folder, progress, run->cancel);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, run, outcome] {
            if (!self || self->m_running != run) {
                // Nobody takes the file any more.
                if (!outcome.file.isEmpty())
                    QFile::remove(outcome.file);
                return;
            }
            self->m_running.reset();
            Q_EMIT self->finished(outcome);
        }, Qt::QueuedConnection);
    });
    return true;
}

void ScannerBackend::cancel()
{
    if (const auto run = std::exchange(m_running, nullptr))
        run->cancel = true;
}

ScannerBackend::Outcome ScannerBackend::scanToFile(const QString &device, const Settings &settings, bool overview,
                                                   const QString &folder, const std::function<void(double)> &progress,
                                                   const std::atomic<bool> &cancel)
{
    const ScanRequest request{modeName(settings.mode), settings.resolution, settings.source, overview};
    SaneScanner::ScanResult result = SaneScanner::scan(device, request, progress, cancel);
    if (result.image.isNull())
        return {{}, {}, result.error, result.cancelled};
    if (overview)
        return {{}, result.image, {}, false};
    QTemporaryFile file(QDir(folder).filePath(u"scan-XXXXXX.tif"_s));
    file.setAutoRemove(false);
    if (!file.open() || !writeScan(result.image, file)) {
        file.remove();
        return {{}, {}, u"The scan could not be written to \u201c%1\u201d."_s.arg(folder), false};
    }
    return {file.fileName(), {}, {}, false};
}

#include "moc_ScannerBackend.cpp"
