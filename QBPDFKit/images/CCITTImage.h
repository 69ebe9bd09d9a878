#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QByteArray>
#include <QImage>
#include <memory>
#include <optional>

class QBPDFImage;
class QBPDFObjectStream;

// Group 4 image XObjects: the encoder's output wrapped as a "CCITTFaxDecode" image, gray, one
// bit per component, black 0 in the decoded samples.

// The encoded bits of a one-bit or 8-bit gray bitmap (QImage::Format_Mono or Format_Grayscale8);
// none for a null image or another format.
std::optional<QByteArray> ccitt(const QImage &bitmap, bool inverse);
// A new image over a Group 4 stream of the bitmap; none as for ccitt(bitmap, inverse).
std::shared_ptr<QBPDFImage> ccittImage(const QImage &bitmap, bool inverse);
// A new direct image stream holding the encoded bytes with the full XObject entries.
std::shared_ptr<QBPDFObjectStream> ccittStream(const QByteArray &encoded, qint64 width, qint64 height);
// Encodes raw rows (without `bytesPerRow`, packed one-bit rows) and wraps them; none when the
// encoder refuses the buffer.
std::shared_ptr<QBPDFObjectStream> ccittStream(QByteArrayView imageData, qint64 width, qint64 height,
                                               qint64 bpp, std::optional<qint64> bytesPerRow, bool inverse);
// The XObject entries of an encoded image; with `onlyForUpdate` just Filter and DecodeParms.
QBPDFDictionaryMap xObjectDictionaryFor(const QByteArray &ccittData, qint64 width, qint64 height,
                                        bool onlyForUpdate);
