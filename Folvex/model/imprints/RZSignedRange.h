#pragma once

#include <QtGlobal>

// A selection that may run backwards: a signed location and length.
struct RZSignedRange
{
    qint64 location = 0;
    qint64 length = 0;
    bool operator==(const RZSignedRange &) const = default;
};

inline RZSignedRange RZMakeSignedRange(qint64 location, qint64 length)
{
    return {location, length};
}

inline qint64 RZMaxSignedRange(RZSignedRange range)
{
    return range.location + range.length;
}

inline bool RZEqualSignedRanges(RZSignedRange a, RZSignedRange b)
{
    return a == b;
}
