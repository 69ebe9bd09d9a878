#pragma once

#include <QByteArray>

namespace qbpdf {
// The decode parameters a filter uses (a stream's DecodeParms or DP dictionary), with the
// defaults a missing entry has.
struct DecodeParameters
{
    long long predictor = 0;
    long long columns = 1;
    long long colors = 1;
    long long bitsPerComponent = 8;
    // LZW: the code width grows one code early (1, the default) or exactly when needed (0).
    long long earlyChange = 1;
    // Crypt: the crypt filter the stream's bytes went through; Identity leaves them plain.
    QByteArray cryptFilter = "Identity";
};
} // namespace qbpdf
