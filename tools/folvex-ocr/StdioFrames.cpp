/*
 * Moves frames over the raw file descriptors: reading feeds a shared decoder until it yields a
 * frame, writing repeats until the whole frame is out, and the CBOR calls wrap the two.
 */
#include "StdioFrames.h"

#include "services/ocr/OCRServiceFraming.h"

#include <QCborMap>
#include <cerrno>
#include <unistd.h>

namespace {
OCRServiceFraming::Reader &reader()
{
    // Kept for the whole process, because one read can take in the start of the next frame, which
    // the next call needs.
    static OCRServiceFraming::Reader instance;
    return instance;
}
} // namespace

std::optional<QByteArray> StdioFrames::read()
{
    char buffer[65536];
    while (true) {
        // Frames already buffered are handed out before reading again, which could block.
        if (std::optional<QByteArray> frame = reader().next())
            return frame;
        if (reader().failed())
            return std::nullopt;
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        // At end of input or on an error, a frame begun but not finished is dropped.
        if (count <= 0)
            return std::nullopt;
        reader().append(QByteArrayView(buffer, count));
    }
}

bool StdioFrames::write(const QByteArray &payload)
{
    const QByteArray bytes = OCRServiceFraming::frame(payload);
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(STDOUT_FILENO, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        // A pipe may accept just part of the bytes; the next round goes on from there.
        written += count;
    }
    return true;
}

std::optional<QCborMap> StdioFrames::readMap()
{
    const std::optional<QByteArray> frame = read();
    if (!frame)
        return std::nullopt;
    QCborParserError error{};
    const QCborValue value = QCborValue::fromCbor(*frame, &error);
    if (error.error != QCborError::NoError || !value.isMap())
        return std::nullopt;
    return value.toMap();
}

bool StdioFrames::writeMap(const QCborMap &map)
{
    return write(QCborValue(map).toCbor());
}
