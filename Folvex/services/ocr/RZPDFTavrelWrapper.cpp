/*
 * Serves each OCR request with a helper process of its own and hands the JSON answer to a
 * callback. Zone and rotation requests go through send, compression through mrcPdf; both end in
 * exchange, which encodes the image, starts the helper, reads one frame and kills the process. The
 * waiting is done on global thread pool threads unless exchange or mrcPdf is called directly. One
 * deadline covers both the start of the helper and its reply.
 */
#include "services/ocr/RZPDFTavrelWrapper.h"

#include "platform/QBLogging.h"
#include "platform/TiffWriter.h"
#include "services/ocr/OCRServiceFraming.h"
#include "services/ocr/OcrHelperConnection.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryFile>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace {

// Encodes the image as a TIFF of one page. A failed write gives empty data, which exchange takes
// as an image that cannot be sent.
QByteArray tiffData(const QImage &image)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TiffWriter writer(buffer);
    if (!writer.addPage(image) || !writer.finish())
        return {};
    return buffer.data();
}

// Reads the first whole frame of the helper's output before the deadline; none when the helper
// ends, fails or overruns first.
std::optional<QByteArray> replyFrame(QProcess &helper, const QDeadlineTimer &deadline)
{
    OCRServiceFraming::Reader reader(OCRServiceFraming::maximumReplyBytes);
    while (true) {
        // Output is read before the process state is tested, so a frame that arrived just before
        // the helper ended is still returned.
        reader.append(helper.readAllStandardOutput());
        if (std::optional<QByteArray> frame = reader.next())
            return frame;
        if (reader.failed() || deadline.hasExpired() || helper.state() == QProcess::NotRunning)
            return std::nullopt;
        // Waits at most a second at a time before the tests above run again: with 40 s left it
        // waits 1000 ms, with 250 ms left just those. The lower bound keeps out negative values,
        // which would mean waiting without limit.
        helper.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 1000)));
    }
}

} // namespace

RZPDFTavrelWrapper::RZPDFTavrelWrapper(ServiceCommand command, std::chrono::milliseconds timeout)
    : m_command(std::move(command)), m_timeout(timeout)
{
}

RZPDFTavrelWrapper &RZPDFTavrelWrapper::shared()
{
    static RZPDFTavrelWrapper wrapper(serviceCommand());
    return wrapper;
}

RZPDFTavrelWrapper::ServiceCommand RZPDFTavrelWrapper::serviceCommand()
{
    return {OcrHelperConnection::defaultHelperProgram(), {u"--service"_s}};
}

void RZPDFTavrelWrapper::processZonesForImage(const QImage &image, ListReply reply) const
{
    // An answer of another type is logged and the handler is not called, so the handler can count
    // on getting a list.
    send(u"processZonesForImage"_s, image, [reply = std::move(reply)](const QVariant &answer) {
        if (answer.typeId() == QMetaType::QVariantList)
            reply(answer.toList());
        else
            QBLogging::write(u"OCR service: the zone reply is no list"_s);
    });
}

void RZPDFTavrelWrapper::detectRotationAndSkewForImage(const QImage &image, MapReply reply) const
{
    send(u"detectRotationAndSkewForImage"_s, image, [reply = std::move(reply)](const QVariant &answer) {
        if (answer.typeId() == QMetaType::QVariantMap)
            reply(answer.toMap());
        else
            QBLogging::write(u"OCR service: the rotation and skew reply is no dictionary"_s);
    });
}

void RZPDFTavrelWrapper::send(const QString &request, const QImage &image, std::function<void(const QVariant &)> reply) const
{
    // The task takes copies of the command and timeout instead of `this`, as the wrapper may be
    // destroyed before the task runs.
    QThreadPool::globalInstance()->start([command = m_command, timeout = m_timeout, request, image, reply = std::move(reply)] {
        if (const std::optional<QVariant> answer = exchange(command, timeout, request, image))
            reply(*answer);
    });
}

void RZPDFTavrelWrapper::convertToMRCWithURL(const QUrl &image, int level, UrlReply reply) const
{
    // Unlike send, this path calls the handler after a failure too: `result` stays an empty URL
    // unless the whole PDF was written. A file that cannot be read gives a null image, which
    // mrcPdf turns down.
    QThreadPool::globalInstance()->start([command = m_command, timeout = m_timeout, image, level, reply = std::move(reply)] {
        QUrl result;
        if (const std::optional<QByteArray> pdf = mrcPdf(command, timeout, QImage(image.toLocalFile()), level)) {
            QTemporaryFile file(QDir::temp().filePath(u"folvex-mrc-XXXXXX.pdf"_s));
            // The file must outlive this local object, since the caller receives its URL.
            file.setAutoRemove(false);
            // A short write counts as a failure, and the partial file is removed.
            if (file.open() && file.write(*pdf) == pdf->size())
                result = QUrl::fromLocalFile(file.fileName());
            else if (file.isOpen())
                file.remove();
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), [reply, result] { reply(result); }, Qt::QueuedConnection);
    });
}

std::optional<QByteArray> RZPDFTavrelWrapper::mrcPdf(const ServiceCommand &command, std::chrono::milliseconds timeout,
                                                     const QImage &scan, int level)
{
    if (scan.isNull() || level < 1)
        return std::nullopt;
    const std::optional<QVariant> answer =
        exchange(command, timeout, u"convertToMRCWithURL"_s, scan, QJsonObject{{u"compressionLevel"_s, level}});
    const QByteArray pdf = answer ? QByteArray::fromBase64(answer->toMap().value(u"pdf"_s).toString().toLatin1()) : QByteArray();
    // One test covers several failures: no answer, an answer that is no map, a missing "pdf" field
    // and data that is not a PDF all lack this prefix.
    if (!pdf.startsWith("%PDF-")) {
        QBLogging::write(u"OCR service: no MRC compression"_s);
        return std::nullopt;
    }
    return pdf;
}

std::optional<QVariant> RZPDFTavrelWrapper::exchange(const ServiceCommand &command, std::chrono::milliseconds timeout,
                                                     const QString &request, const QImage &image, const QJsonObject &fields)
{
    const QByteArray tiff = tiffData(image);
    if (tiff.isEmpty()) {
        QBLogging::write(u"OCR service: the page image cannot be sent"_s);
        return std::nullopt;
    }
    // Set after the image is encoded, so encoding takes none of the time. If a helper with a 60 s
    // timeout needs 5 s to start, 55 s remain for its reply.
    const QDeadlineTimer deadline(timeout);
    QProcess helper;
    helper.setProcessChannelMode(QProcess::SeparateChannels);
    // Error output is discarded so that it cannot mix with the reply frame.
    helper.setStandardErrorFile(QProcess::nullDevice());
    helper.setProcessEnvironment(OcrHelperConnection::helperEnvironment());
    helper.start(command.program, command.arguments, QIODevice::ReadWrite);
    if (!helper.waitForStarted(int(std::clamp<qint64>(deadline.remainingTime(), 1, 30000)))) {
        QBLogging::write(u"OCR service: %1 does not start"_s.arg(command.program));
        return std::nullopt;
    }
    helper.write(OCRServiceFraming::request(request, tiff, fields));
    // Closes the helper's input once the request has been written, which tells it that no more
    // data follows.
    helper.closeWriteChannel();
    const std::optional<QByteArray> frame = replyFrame(helper, deadline);
    // Just one frame is wanted, so the helper is ended even after a good reply; the short wait
    // lets it finish before the QProcess is destroyed.
    helper.kill();
    helper.waitForFinished(1000);
    QJsonParseError error{};
    const QJsonDocument json = frame ? QJsonDocument::fromJson(*frame, &error) : QJsonDocument();
    // Without a frame nothing was parsed and `error` still says NoError, so the missing frame is
    // tested separately.
    if (!frame || error.error != QJsonParseError::NoError) {
        QBLogging::write(u"OCR service: no reply to %1"_s.arg(request));
        return std::nullopt;
    }
    return json.toVariant();
}
