/*
 * Counts dictionary brackets in one forward pass, jumping over strings and comments through
 * helpers that each return a position no further than `end`. The scan assumes that `start` lies
 * outside any string or comment.
 */
#include "syntax/DictionaryNesting.h"

#include <algorithm>

namespace {
// The position after the literal string opening at `position`.
qsizetype pastLiteralString(QByteArrayView bytes, qsizetype position, qsizetype end)
{
    // The first byte read is the opening bracket, which makes the depth 1. Nested pairs need no
    // escape, so "(a(b)c)" ends at the last bracket.
    int depth = 0;
    for (; position < end; ++position) {
        const char c = bytes[position];
        if (c == '\\')
            ++position;
        else if (c == '(')
            ++depth;
        else if (c == ')' && --depth == 0)
            return position + 1;
    }
    return end;
}

qsizetype pastCharacter(QByteArrayView bytes, qsizetype position, qsizetype end, char wanted)
{
    while (position < end && bytes[position] != wanted)
        ++position;
    return std::min(position + 1, end);
}

qsizetype pastComment(QByteArrayView bytes, qsizetype position, qsizetype end)
{
    while (position < end && bytes[position] != '\r' && bytes[position] != '\n')
        ++position;
    return position;
}
}

qsizetype qbpdf::openDictionariesAt(QByteArrayView bytes, qsizetype start, qsizetype end)
{
    end = std::min(end, bytes.size());
    qsizetype open = 0;
    qsizetype position = std::max<qsizetype>(start, 0);
    while (position < end) {
        const char c = bytes[position];
        // A pair cut in two by `end` does not count as doubled.
        const bool doubled = position + 1 < end && bytes[position + 1] == c;
        if (c == '(') {
            position = pastLiteralString(bytes, position, end);
        } else if (c == '%') {
            position = pastComment(bytes, position, end);
        } else if (c == '<' && !doubled) {
            position = pastCharacter(bytes, position, end, '>');
        } else if ((c == '<' || c == '>') && doubled) {
            // In "<</A(<<)>>" the string is skipped and the count goes 1, then 0. It falls below
            // zero when closings outnumber openings.
            open += c == '<' ? 1 : -1;
            position += 2;
        } else {
            ++position;
        }
    }
    return open;
}
