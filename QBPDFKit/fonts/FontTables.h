#pragma once

#include <array>
#include <cstdint>

// Process-wide constant tables of the simple fonts.

// Unicode value of each one-byte code (0 where the encoding leaves the code empty).
// StandardEncoding through the glyph list (generated at build time).
extern const std::array<char16_t, 256> QBPDFFontStdToUnicode;
// The Mac OS Roman character set (0xDB is the euro sign, 0xF0 the Apple logo at U+F8FF).
extern const std::array<char16_t, 256> QBPDFFontMacToUnicode;
// Windows code page 1252 (0x80 is the euro sign; its five undefined codes hold 0).
extern const std::array<char16_t, 256> QBPDFFontWinToUnicode;
// The built-in encodings of Symbol and ZapfDingbats through the glyph lists (generated at build
// time from their AFM metrics): a ZapfDingbats "4" is the check mark U+2714.
extern const std::array<char16_t, 256> QBPDFFontSymbolToUnicode;
extern const std::array<char16_t, 256> QBPDFFontZapfDingbatsToUnicode;

namespace qbpdf {
// Widths of the 14 standard fonts in 1/1000 em, indexed by the ISOLatin1Encoding code of the
// glyph; 0 where the vector or the font has no glyph (generated at build time from AFM metrics).
// Symbol and ZapfDingbats are indexed by the codes of their own built-in encodings instead.
using StandardWidthTable = std::array<int32_t, 256>;
} // namespace qbpdf
extern const qbpdf::StandardWidthTable QBPDFFontTimesRomanWidths;
extern const qbpdf::StandardWidthTable QBPDFFontTimesBoldWidths;
extern const qbpdf::StandardWidthTable QBPDFFontTimesItalicWidths;
extern const qbpdf::StandardWidthTable QBPDFFontTimesBoldItalicWidths;
extern const qbpdf::StandardWidthTable QBPDFFontHelveticaWidths;
extern const qbpdf::StandardWidthTable QBPDFFontHelveticaBoldWidths;
extern const qbpdf::StandardWidthTable QBPDFFontHelveticaObliqueWidths;
extern const qbpdf::StandardWidthTable QBPDFFontHelveticaBoldObliqueWidths;
extern const qbpdf::StandardWidthTable QBPDFFontCourierWidths;
extern const qbpdf::StandardWidthTable QBPDFFontCourierBoldWidths;
extern const qbpdf::StandardWidthTable QBPDFFontCourierObliqueWidths;
extern const qbpdf::StandardWidthTable QBPDFFontCourierBoldObliqueWidths;
extern const qbpdf::StandardWidthTable QBPDFFontSymbolWidths;
extern const qbpdf::StandardWidthTable QBPDFFontZapfDingbatsWidths;
