#pragma once

#include <QImage>
#include <QString>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <chrono>
#include <functional>

// The application's client of the OCR service: every request starts the service helper as a
// process of its own (a program and its arguments, never through a shell), sends it the image
// over its standard input (OCRServiceFraming) and reads the one reply from its standard output.
// The reply handler runs on the pooled thread that waited for the helper; when the helper fails,
// answers garbage or overruns its time, the handler is never called (one log line says why).
// Requests may be made from any thread; the wrapper may go before its requests end.
class RZPDFTavrelWrapper
{
public:
    // How the helper is started.
    struct ServiceCommand
    {
        QString program;
        QStringList arguments;
    };
    using ListReply = std::function<void(const QVariantList &)>;
    using MapReply = std::function<void(const QVariantMap &)>;
    using UrlReply = std::function<void(const QUrl &)>;

    explicit RZPDFTavrelWrapper(ServiceCommand command, std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // The process-wide client, made on first use, starting serviceCommand().
    static RZPDFTavrelWrapper &shared();
    // The OCR helper in its service mode ("folvex-ocr --service").
    static ServiceCommand serviceCommand();

    // The layout zones of the image: a list of maps ("Type", "Rect", "Cells").
    void processZonesForImage(const QImage &image, ListReply reply) const;
    // Rotation and skew of the image: a map ("skew", "rotation").
    void detectRotationAndSkewForImage(const QImage &image, MapReply reply) const;

    // Compresses the scan in the image file as mixed raster content (a downsampled JPEG under a
    // G4 mask, `level` 1 or more). The reply comes on the main thread: a new PDF file in the
    // temporary folder, which the caller then owns, or an empty URL when the service failed,
    // answered nothing or overran its time.
    void convertToMRCWithURL(const QUrl &image, int level, UrlReply reply) const;

    // The request's reply as JSON, or none; blocks the calling thread up to the timeout.
    static std::optional<QVariant> exchange(const ServiceCommand &command, std::chrono::milliseconds timeout,
                                            const QString &request, const QImage &image, const QJsonObject &fields = {});
    // The MRC compression of the scan as PDF data, or none; blocks like exchange.
    static std::optional<QByteArray> mrcPdf(const ServiceCommand &command, std::chrono::milliseconds timeout,
                                            const QImage &scan, int level);

private:
    void send(const QString &request, const QImage &image, std::function<void(const QVariant &)> reply) const;

    ServiceCommand m_command;
    std::chrono::milliseconds m_timeout;
};
