#pragma once

#include "codecs/FlateDecode.h"

#include <QByteArray>
#include <QByteArrayView>

namespace qbpdf {

// Decodes run-length data (the RunLengthDecode filter) up to its end marker (128). Data that
// ends before the marker, or inside a run, gives the bytes decoded so far and one log line.
// The output stops at the limit like inflation does. Thread-safe; never throws.
std::optional<QByteArray> runLengthDecode(QByteArrayView input, InflationLimit limit = {});

} // namespace qbpdf
