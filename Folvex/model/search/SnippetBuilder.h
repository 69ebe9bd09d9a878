#pragma once

#include <QString>

// The text around a match as the result list shows it: up to 50 characters on each side, cut
// after the first blank or the last line break before the match and at the line break or blank
// after it, with "..." where a side had to be cut inside a word. Pure.
namespace SnippetBuilder {
inline constexpr qsizetype kContextLength = 50;

struct Snippet
{
    QString text;
    // Where the match sits in `text`.
    qsizetype matchStart = 0;
    qsizetype matchLength = 0;
    bool leadingMark = false;
    bool trailingMark = false;
};

// The snippet of the match of `length` characters at `at` in `text` (clamped to the text).
Snippet build(const QString &text, qsizetype at, qsizetype length);
}
