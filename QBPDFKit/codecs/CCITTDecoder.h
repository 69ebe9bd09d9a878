#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qbpdf {

// Decodes CCITT fax data into rows of one bit per pixel,
// most significant bit first, each row padded to whole bytes. A set bit is a black pixel when
// `blackIs1`, a white one otherwise, as a PDF reader of the filter gives them. Empty when the
// data ends or breaks off before `rows` rows, or when the sizes are out of range. Each step
// reads at least one bit, so damaged data cannot make it loop. Any thread.
// `k` picks the coding as PDF's K does: below 0 ITU-T T.6 (Group 4), 0 T.4 one-dimensional,
// above 0 T.4 with each row tagged one- or two-dimensional. End-of-line codes before a row are
// skipped wherever they stand, so data with and without them both read.
class CCITTDecoder
{
public:
    struct Parameters
    {
        qint64 k = -1;
        // Each row starts on a byte boundary.
        bool encodedByteAlign = false;
        bool blackIs1 = false;
    };

    static QByteArray decode(QByteArrayView data, qint64 columns, qint64 rows, bool blackIs1);
    static QByteArray decode(QByteArrayView data, qint64 columns, qint64 rows, const Parameters &parameters);
};

} // namespace qbpdf
