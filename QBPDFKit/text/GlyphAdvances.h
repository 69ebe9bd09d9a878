#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

class QBPDFFont;
class QBPDFGraphicsState;
class QBPDFTextBlob;

namespace qbpdf {
// Measures the advance of every glyph a text blob shows, from its operand bytes (a string or a
// TJ array), its font and its text state, and stores them on the blob: one advance along x per
// character (widthsData), their sum (width) and the sum without trailing white space
// (widthForDisplay). Selection and hit-testing place characters with these advances.
//
// The content parser writes a space into a blob's text where a TJ array moves the text on by
// more than a word space and the glyphs themselves show none; such a space gets the width of
// that move, so that the characters after it keep their own advances.
//
// One measurement per object; it works on the calling thread and touches only the blob it was
// given, so blobs of one page may be measured while the page lock is not held.
class GlyphAdvances
{
public:
    // Measures `blob` with `font` (no font: every glyph is 0 wide and codes are one byte).
    // Sets widthsData always, width and widthForDisplay only when their sums are not 0.
    static void measureTextBlob(QBPDFTextBlob &blob, const QBPDFFont *font);
    // How far one unit of text space along the line reaches on the page: the magnitudes of the
    // horizontal scaling and of the x scales of the text matrix and the CTM (their b on a
    // quarter turn), multiplied. Advances and text moves are measured with it.
    static double scaleAlongLine(const QBPDFGraphicsState &state);
    // The same down a column of vertical writing: the y scales (their c on a quarter turn);
    // horizontal scaling does not apply.
    static double scaleDownColumn(const QBPDFGraphicsState &state);
    // The one of the two that measures the text's advances.
    static double scaleOfAdvances(const QBPDFGraphicsState &state, bool writesDown);

private:
    GlyphAdvances(const QBPDFTextBlob &blob, const QBPDFFont *font);

    void measureOperand(QByteArrayView operand);
    // Each measures the string that starts at `position` (on its opening delimiter) and returns
    // the position after it.
    qsizetype measureLiteralString(QByteArrayView data, qsizetype position);
    qsizetype measureOneByteLiteral(QByteArrayView data, qsizetype position);
    // `swapped`: little-endian codes, after a byte-order mark FF FE.
    qsizetype measureTwoByteLiteral(QByteArrayView data, qsizetype position, bool swapped);
    qsizetype measureHexString(QByteArrayView data, qsizetype position);
    // Two-byte literals collect their bytes in pairs; a complete pair is a glyph.
    void addCodeByte(quint8 byte);
    enum class CodeSource { Literal, HexString };
    // A byte of a one-byte literal: a glyph, or for a font with a code space, part of the string.
    void addLiteralByte(quint8 byte);
    // Splits the string's bytes into codes by the font's code space, one glyph each.
    void addCodesOfString(CodeSource source);
    // `length`: the code's bytes (two for two-byte fonts and literals with a byte-order mark).
    void addGlyph(quint32 code, CodeSource source, int length);
    // The wide moves that the content parser gave a space in the blob's text; none when the
    // text does not hold exactly those spaces.
    std::vector<size_t> movesWithSpaces() const;
    void storeAdvances();
    void storeAdvance(double advance, bool fromLiteral);
    void storeOnBlob(QBPDFTextBlob &blob) const;

    struct Glyph
    {
        double advance;
        // The part of the advance that a TJ adjustment before the glyph added.
        double adjustment;
        bool fromLiteral;
        // Where its code lies in the codes shown.
        qsizetype codeStart;
        int codeLength;
    };
    // How many characters of the text each glyph shows: one each, unless a code shows several
    // (a ligature read as its letters) or none.
    std::vector<qsizetype> charactersOfGlyphs(size_t spacedMoves) const;

    const QBPDFFont *m_font;
    QString m_string;
    bool m_twoByte;
    // Codes of one to four bytes, split by a published CMap's code space.
    bool m_readsCodeSpace;
    // Vertical writing: glyphs move the text down by their vertical displacement.
    bool m_writesDown;
    // The bytes of the string being measured, for a font with a code space.
    QByteArray m_stringBytes;
    double m_fontSize;
    double m_charSpacing;
    double m_wordSpacing;
    // Horizontal scaling times the scales of the text matrix and of the CTM.
    double m_scale;
    qsizetype m_displayLength;
    // A TJ adjustment whose negation exceeds this moves the text on by a word space or more.
    double m_wordMoveThreshold;

    std::vector<Glyph> m_glyphs;
    // Each wide move: the glyph before which it stood (the glyph count at the move) and the
    // code position (the code bytes read so far).
    struct WideMove
    {
        size_t glyph;
        qsizetype codePosition;
    };
    std::vector<WideMove> m_wideMoves;
    // The codes as the content parser collects them, zero codes included.
    QByteArray m_codes;
    QByteArray m_widths;
    qsizetype m_glyphCount = 0;
    double m_pendingAdjustment = 0;
    float m_total = 0;
    float m_displayTotal = 0;
    bool m_overrunLogged = false;
    bool m_hasPairByte = false;
    quint8 m_pairByte = 0;
    quint8 m_lastCodeByte = 0xFF;
};
} // namespace qbpdf
