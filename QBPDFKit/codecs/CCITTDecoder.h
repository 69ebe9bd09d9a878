#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qbpdf {

// Decodes ITU-T T.6 (CCITT Group 4, K -1 in PDF terms) data into rows of one bit per pixel,
// most significant bit first, each row padded to whole bytes. A set bit is a black pixel when
// `blackIs1`, a white one otherwise, as a PDF reader of the filter gives them. Empty when the
// data ends or breaks off before `rows` rows, or when the sizes are out of range. Each step
// reads at least one bit, so damaged data cannot make it loop. Any thread.
class CCITTDecoder
{
public:
    static QByteArray decode(QByteArrayView data, qint64 columns, qint64 rows, bool blackIs1);
};

} // namespace qbpdf
