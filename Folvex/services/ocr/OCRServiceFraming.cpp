/*
 * Builds length-prefixed frames and takes them apart again from bytes that arrive in arbitrary
 * pieces.
 */
#include "services/ocr/OCRServiceFraming.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

QByteArray OCRServiceFraming::frame(QByteArrayView payload)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(quint32(payload.size()), bytes.data());
    bytes.append(payload);
    return bytes;
}

QByteArray OCRServiceFraming::request(const QString &name, const QByteArray &tiff, QJsonObject fields)
{
    fields.insert(QStringLiteral("request"), name);
    const QByteArray header = QJsonDocument(fields).toJson(QJsonDocument::Compact);
    return frame(header) + frame(tiff);
}

std::optional<QByteArray> OCRServiceFraming::Reader::next()
{
    if (m_failed || m_buffer.size() < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
    // Checked before waiting for the payload, so an oversized length is refused without collecting
    // its bytes.
    if (length > m_limit) {
        m_failed = true;
        m_buffer.clear();
        return std::nullopt;
    }
    if (m_buffer.size() < 4 + qsizetype(length))
        return std::nullopt;
    QByteArray payload = m_buffer.mid(4, length);
    // Bytes of the next frame stay: with 12 buffered and a length of 5, 9 go and 3 remain.
    m_buffer.remove(0, 4 + qsizetype(length));
    return payload;
}
