/*
 * Writes a text box as one binary stream and reads it back, refusing whatever does not match the
 * layout exactly. The order is magic, version, text length, text, width, height, and both sides
 * fix the same stream version so that the encoding agrees.
 */
#include "model/commands/TextBoxPayload.h"

#include "model/richtext/RZRichTextCodec.h"

#include <QDataStream>
#include <QIODevice>
#include <QTextDocument>

#include <cmath>

namespace {

constexpr auto kStreamVersion = QDataStream::Qt_6_0;

// The finite test rejects NaN and infinity.
bool validSide(double side)
{
    return std::isfinite(side) && side > 0 && side <= TextBoxPayload::kMaximumSide;
}

} // namespace

QByteArray TextBoxPayload::encode(const QTextDocument &text, QSizeF size)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(kStreamVersion);
    // The text goes out as a 32-bit length and its bytes, which decode() reads by hand. 100 bytes
    // of text make 4 + 2 + 4 + 100 + 16 = 126.
    stream << kMagic << kVersion << RZRichTextCodec::write(text) << size.width() << size.height();
    return bytes;
}

std::optional<TextBoxPayload::Content> TextBoxPayload::decode(const QByteArray &data)
{
    QDataStream stream(data);
    stream.setVersion(kStreamVersion);
    quint32 magic = 0;
    quint16 version = 0;
    stream >> magic >> version;
    if (stream.status() != QDataStream::Ok || magic != kMagic || version != kVersion)
        return std::nullopt;
    // The text's length is read first, so a count larger than what follows is caught before
    // anything is allocated for it.
    quint32 length = 0;
    stream >> length;
    if (stream.status() != QDataStream::Ok || length > quint32(RZRichTextCodec::kMaxBytes)
        || qint64(length) > stream.device()->bytesAvailable())
        return std::nullopt;
    QByteArray rtf(qsizetype(length), Qt::Uninitialized);
    if (stream.readRawData(rtf.data(), int(length)) != int(length))
        return std::nullopt;
    double width = 0;
    double height = 0;
    stream >> width >> height;
    // Bytes left after the height make the data invalid, even when every field was readable.
    if (stream.status() != QDataStream::Ok || !stream.atEnd() || !validSide(width) || !validSide(height))
        return std::nullopt;
    auto text = RZRichTextCodec::read(rtf);
    if (!text)
        return std::nullopt;
    return Content{std::move(text), QSizeF(width, height)};
}
