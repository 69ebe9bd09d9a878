#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <optional>

// The messages between the application and the OCR service helper, over the helper's standard
// input and output: each message is a frame of a 4-byte big-endian length and that many bytes.
// A request is a frame holding a JSON object {"request": NAME} and a frame holding the image as
// TIFF data; the answer is one frame holding the reply as JSON.
class OCRServiceFraming
{
public:
    // Frames longer than these are refused: a page image, and a reply, are far smaller.
    static constexpr qint64 maximumFrameBytes = qint64(256) << 20;
    static constexpr qint64 maximumReplyBytes = qint64(16) << 20;

    static QByteArray frame(QByteArrayView payload);
    // `fields` are added to the header beside "request".
    static QByteArray request(const QString &name, const QByteArray &tiff, QJsonObject fields = {});

    // Collects bytes as they arrive and hands out whole frames.
    class Reader
    {
    public:
        explicit Reader(qint64 limit = maximumFrameBytes) : m_limit(limit) { }
        void append(QByteArrayView bytes) { m_buffer.append(bytes); }
        // The next whole frame; none while it is incomplete or when the stream has failed.
        std::optional<QByteArray> next();
        // A frame announced a length beyond the limit: nothing more is read.
        bool failed() const { return m_failed; }

    private:
        qint64 m_limit;
        QByteArray m_buffer;
        bool m_failed = false;
    };
};
