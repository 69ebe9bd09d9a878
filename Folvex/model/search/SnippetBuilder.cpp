#include "model/search/SnippetBuilder.h"

#include <algorithm>

namespace {

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar::LineSeparator
           || c == QChar::ParagraphSeparator;
}

} // namespace

SnippetBuilder::Snippet SnippetBuilder::build(const QString &text, qsizetype at, qsizetype length)
{
    const qsizetype size = text.size();
    at = std::clamp<qsizetype>(at, 0, size);
    length = std::clamp<qsizetype>(length, 0, size - at);
    const qsizetype start0 = std::max<qsizetype>(0, at - kContextLength);
    const qsizetype matchEnd = at + length;
    const qsizetype endLimit = std::min(matchEnd + kContextLength, size);

    Snippet snippet;
    qsizetype start = start0;
    if (start0 != at) {
        bool found = false;
        bool blankSeen = false;
        for (qsizetype i = start0; i < at; ++i) {
            const QChar c = text.at(i);
            if (isLineBreak(c)) {
                start = i + 1;
                found = true;
            } else if (c.isSpace() && !blankSeen) {
                start = i + 1;
                blankSeen = found = true;
            }
        }
        snippet.leadingMark = !found;
    }

    qsizetype end = endLimit;
    qsizetype lastSpace = -1;
    for (qsizetype i = endLimit - 1; i >= matchEnd; --i) {
        if (text.at(i).isSpace()) {
            lastSpace = i;
            break;
        }
    }
    if (lastSpace < 0) {
        snippet.trailingMark = true;
    } else if (lastSpace == matchEnd) {
        end = matchEnd;
    } else {
        end = lastSpace;
        for (qsizetype i = matchEnd; i < lastSpace; ++i) {
            if (isLineBreak(text.at(i))) {
                end = i;
                break;
            }
        }
    }

    const QString leading = snippet.leadingMark ? QStringLiteral("...") : QString();
    snippet.text = leading + text.mid(start, end - start) + (snippet.trailingMark ? QStringLiteral("...") : QString());
    snippet.matchStart = at - start + leading.size();
    snippet.matchLength = length;
    return snippet;
}
