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

// Widths of the 14 standard fonts in 1/1000 em, indexed by the ISOLatin1Encoding code of the
// glyph; 0 where the vector or the font has no glyph (generated at build time from AFM metrics).
// Symbol and ZapfDingbats are indexed by the codes of their own built-in encodings instead.
using QBPDFStandardWidthTable = std::array<int32_t, 256>;
extern const QBPDFStandardWidthTable QBPDFFontTimesRomanWidths;
extern const QBPDFStandardWidthTable QBPDFFontTimesBoldWidths;
extern const QBPDFStandardWidthTable QBPDFFontTimesItalicWidths;
extern const QBPDFStandardWidthTable QBPDFFontTimesBoldItalicWidths;
extern const QBPDFStandardWidthTable QBPDFFontHelveticaWidths;
extern const QBPDFStandardWidthTable QBPDFFontHelveticaBoldWidths;
extern const QBPDFStandardWidthTable QBPDFFontHelveticaObliqueWidths;
extern const QBPDFStandardWidthTable QBPDFFontHelveticaBoldObliqueWidths;
extern const QBPDFStandardWidthTable QBPDFFontCourierWidths;
extern const QBPDFStandardWidthTable QBPDFFontCourierBoldWidths;
extern const QBPDFStandardWidthTable QBPDFFontCourierObliqueWidths;
extern const QBPDFStandardWidthTable QBPDFFontCourierBoldObliqueWidths;
extern const QBPDFStandardWidthTable QBPDFFontSymbolWidths;
extern const QBPDFStandardWidthTable QBPDFFontZapfDingbatsWidths;
