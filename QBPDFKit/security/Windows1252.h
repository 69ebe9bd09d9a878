#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qbpdf {

// Windows-1252, which Qt 6.4 has no codec for. The five unassigned bytes (81, 8D, 8F, 90, 9D)
// map to the control characters of the same value, so every byte survives a round trip.

// The text as Windows-1252 bytes, or none when a character has no byte there.
std::optional<QByteArray> encodeWindows1252(const QString &text);
// The text as Windows-1252 bytes, characters without a byte there left out.
QByteArray encodeWindows1252Dropping(const QString &text);
QString decodeWindows1252(QByteArrayView bytes);

} // namespace qbpdf
