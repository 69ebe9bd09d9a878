#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace qbpdf {
// Where a stream's data lies in the buffer it was read from.
struct ByteRange
{
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
};

// Finds a stream's data after its "stream" keyword: past the keyword's line end, as long as
// the Length entry says when "endstream" follows there, else up to the first "endstream"
// (logging what was wrong). The result always lies inside `data`. Thread-safe; never throws.
class StreamLocator
{
public:
    // `keywordOffset` is the offset of "stream"; `length` is the Length entry (0 when missing).
    static ByteRange locate(QByteArrayView data, qsizetype keywordOffset, long long length);

private:
    static qsizetype dataStart(QByteArrayView data, qsizetype keywordOffset);
};
} // namespace qbpdf
