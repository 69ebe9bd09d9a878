#pragma once

#include <QByteArrayView>
#include <QVarLengthArray>

class QBPDFFont;
class QBPDFTextBlob;

namespace qbpdf {

// When text shown apart on a line reads as separate words. A gap wider than a fraction of the
// font's word space separates words: between two text runs on a line, and within a TJ array,
// where a negative adjustment moves the text on. Kerning inside a word moves it by much less.
// Text drawn twice at one place (a bold effect) is one text.
class WordSpacing
{
public:
    // The width of the font's word space in text space units (thousandths of the font size
    // make 1): the width of its space code where it shows a space, a quarter of the size
    // otherwise (no font, a font without a space of its own).
    static double spaceWidth(const QBPDFFont *font);
    // The move on (thousandths, see forwardMove) above which a TJ adjustment stands for a word space.
    static double adjustmentThreshold(const QBPDFFont *font);
    // How far a TJ adjustment moves the text on along its line, in thousandths of the font size:
    // a negative number moves text across to the right, a positive one moves vertical writing
    // down its column.
    static double forwardMove(double adjustment, bool writesDown) { return writesDown ? adjustment : -adjustment; }
    // The word space of `blob`'s font as wide as it is on the page.
    static double spaceWidthOnPage(const QBPDFTextBlob &blob, const QBPDFFont *font);
    // Where the glyphs of `blob` end along its line in reading order (TextTurn::readingAlong):
    // its extent less the character spacing that follows its last glyph (which tightens or
    // spreads the glyphs, not the gap after them).
    static double glyphsEnd(const QBPDFTextBlob &blob);
    // Whether a gap between two runs on a line separates words, given the larger of their
    // word spaces on the page.
    static bool separatesWords(double gap, double spaceWidthOnPage);
    // Whether `blob` repeats `earlier` at (nearly) the same place: the same text, the same
    // width, drawn over it.
    static bool repeats(const QBPDFTextBlob &blob, const QBPDFTextBlob &earlier);

    using Positions = QVarLengthArray<qsizetype, 8>;
    // Of the code positions where a TJ array moves its text on by a word space, those that get
    // a space code: the ones where the codes on neither side already show a space.
    static Positions spaceCodePositions(QByteArrayView codes, const Positions &moves, const QBPDFFont &font);
};

} // namespace qbpdf
