#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace qbpdf {

// PDFDocEncoding, the single-byte text encoding of PDF strings without a byte-order marker
// (Qt has no codec for it). Codes the encoding leaves undefined map to the Latin-1
// character of the same value, so every byte survives the trip to text and back.
QString decodePDFDocEncoding(QByteArrayView bytes);
// The bytes of `text`, or nothing when a character has no PDFDocEncoding code.
std::optional<QByteArray> encodePDFDocEncoding(const QString &text);

} // namespace qbpdf
