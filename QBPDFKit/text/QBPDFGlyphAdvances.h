#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QBPDFFont;
class QBPDFTextBlob;

// Measures the advance of every glyph a text blob shows, from its operand bytes (a string or a
// TJ array), its font and its text state, and stores them on the blob: one advance along x per
// character (widthsData), their sum (width) and the sum without trailing white space
// (widthForDisplay). Selection and hit-testing place characters with these advances.
//
// One measurement per object; it works on the calling thread and touches only the blob it was
// given, so blobs of one page may be measured while the page lock is not held.
class QBPDFGlyphAdvances
{
public:
    // Measures `blob` with `font` (no font: every glyph is 0 wide and codes are one byte).
    // Sets widthsData always, width and widthForDisplay only when their sums are not 0.
    static void measureTextBlob(QBPDFTextBlob &blob, const QBPDFFont *font);

private:
    QBPDFGlyphAdvances(const QBPDFTextBlob &blob, const QBPDFFont *font);

    void measureOperand(QByteArrayView operand);
    // Each measures the string that starts at `position` (on its opening delimiter) and returns
    // the position after it.
    qsizetype measureLiteralString(QByteArrayView data, qsizetype position);
    qsizetype measureOneByteLiteral(QByteArrayView data, qsizetype position);
    qsizetype measureTwoByteLiteral(QByteArrayView data, qsizetype position);
    qsizetype measureSwappedTwoByteLiteral(QByteArrayView data, qsizetype position);
    qsizetype measureHexString(QByteArrayView data, qsizetype position);
    // Two-byte literals collect their bytes in pairs; a complete pair is a glyph.
    void addCodeByte(quint8 byte);
    void addGlyph(quint32 code, bool fromLiteral);
    void storeOnBlob(QBPDFTextBlob &blob) const;

    const QBPDFFont *m_font;
    QString m_string;
    bool m_twoByte;
    double m_fontSize;
    double m_charSpacing;
    double m_wordSpacing;
    // Horizontal scaling times the scales of the text matrix and of the CTM.
    double m_scale;
    qsizetype m_displayLength;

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
