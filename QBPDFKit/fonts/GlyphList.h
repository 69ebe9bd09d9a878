#pragma once

#include <QHash>
#include <QString>

namespace qbpdf {
// Glyph names to Unicode values: the glyph list compiled into the engine, read once per process.
class GlyphList
{
public:
    // Unicode value of a glyph name as the simple fonts decode /Differences names: the glyph
    // list, else Cddd (decimal), uniXXXX or uXXXX (hexadecimal), kept to 16 bits; else 0, with a
    // log line for any name but ".notdef". Thread-safe; never throws.
    static char16_t unicodeForGlyphName(const QString &name);

    // Reads a glyph list file: one "name;HEX" line per glyph (upper-case hexadecimal, one code
    // point); other lines are ignored and a later line replaces an earlier one. A missing or
    // unreadable file logs one line and gives an empty table. Never throws.
    static QHash<QString, char16_t> readGlyphList(const QString &path);

    // The engine's own glyph list with the dingbats glyph list, loaded on first use.
    static const QHash<QString, char16_t> &table();

    // Whether the name is one of the dingbats' own (a1, a192 …), which no other glyph list names:
    // such a name means a dingbat only in a dingbats font.
    static bool isDingbatName(const QString &name);
};
} // namespace qbpdf
