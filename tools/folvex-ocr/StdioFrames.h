#pragma once

#include <QByteArray>
#include <QCborValue>
#include <optional>

// Whole frames over the process's standard input and output (OCRServiceFraming: a 4-byte
// big-endian length, then the payload). Blocking; nothing else may write to standard output.
namespace StdioFrames {
// The next frame of standard input; none at its end, or after a frame longer than the limit.
std::optional<QByteArray> read();
bool write(const QByteArray &payload);
// A CBOR map; none when the frame is missing or holds no map.
std::optional<QCborMap> readMap();
bool writeMap(const QCborMap &map);
} // namespace StdioFrames
