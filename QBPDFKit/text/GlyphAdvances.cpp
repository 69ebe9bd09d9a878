#include "text/GlyphAdvances.h"
#include "support/ByteArrayOperations.h"

#include <QBPDFKit/fonts/QBPDFFont.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include "support/Log.h"
#include "syntax/StringOperations.h"
#include <QBPDFKit/text/QBPDFTextBlob.h>
#include "text/WordSpacing.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace {

// Below this the CTM's a counts as 0 and its b gives the scale (a quarter-turned page).
constexpr double quarterTurnEpsilon = 0.00005;

// Moves past the line feed of a carriage return + line feed pair.
void skipLineFeed(QByteArrayView data, qsizetype &position)
{
    if (position < data.size() && data[position] == '\n')
        ++position;
}

bool startsWithBytes(QByteArrayView data, qsizetype position, quint8 first, quint8 second)
{
    return position + 1 < data.size() && quint8(data[position]) == first && quint8(data[position + 1]) == second;
}

}

void qbpdf::GlyphAdvances::measureTextBlob(QBPDFTextBlob &blob, const QBPDFFont *font)
{
    qbpdf::GlyphAdvances measurement(blob, font);
    measurement.measureOperand(blob.blobStream());
    measurement.storeAdvances();
    measurement.storeOnBlob(blob);
}

double qbpdf::GlyphAdvances::scaleAlongLine(const QBPDFGraphicsState &state)
{
    const QTransform textMatrix = state.textMatrix();
    const double textScale = std::abs(textMatrix.m11() == 0 ? textMatrix.m12() : textMatrix.m11());
    const QTransform ctm = state.CTM();
    const double deviceScale = std::abs(std::abs(ctm.m11()) < quarterTurnEpsilon ? ctm.m12() : ctm.m11());
    return std::abs(double(state.ThorizontalScaling())) * textScale * deviceScale;
}

double qbpdf::GlyphAdvances::scaleDownColumn(const QBPDFGraphicsState &state)
{
    const QTransform textMatrix = state.textMatrix();
    const double textScale = std::abs(textMatrix.m22() == 0 ? textMatrix.m21() : textMatrix.m22());
    const QTransform ctm = state.CTM();
    const double deviceScale = std::abs(std::abs(ctm.m22()) < quarterTurnEpsilon ? ctm.m21() : ctm.m22());
    return textScale * deviceScale;
}

double qbpdf::GlyphAdvances::scaleOfAdvances(const QBPDFGraphicsState &state, bool writesDown)
{
    return writesDown ? scaleDownColumn(state) : scaleAlongLine(state);
}

qbpdf::GlyphAdvances::GlyphAdvances(const QBPDFTextBlob &blob, const QBPDFFont *font)
    : m_font(font),
      m_string(blob.string()),
      m_twoByte(font && font->isTwoByte()),
      m_readsCodeSpace(font && font->readsCodeSpace()),
      m_writesDown(font && font->isVerticalMode())
{
    const QBPDFGraphicsState &state = blob.gstate();
    // A negative size turns the glyphs about, a negative horizontal scaling mirrors them;
    // advances stay distances along the line, as for a mirrored text matrix, so that the line's
    // bounds and hit-tests keep a positive width (the blob knows which way its text runs).
    m_fontSize = std::abs(state.TfontSize());
    // Character and word spacing are not scaled by the size: at a negative size they move
    // the text against the glyphs' own advance, and so shorten the distance along the line.
    // In vertical writing they are added to the (negative) displacement: they move the text up.
    const double spacingSign = (state.TfontSize() < 0 ? -1 : 1) * (m_writesDown ? -1 : 1);
    m_charSpacing = spacingSign * state.TcharSpacing();
    m_wordSpacing = spacingSign * state.TwordSpacing();
    m_scale = scaleOfAdvances(state, m_writesDown);
    m_wordMoveThreshold = qbpdf::WordSpacing::adjustmentThreshold(font);

    // One trailing blank is kept in the display width: it is usually a word space before the
    // next blob, not the end of a line.
    const qsizetype length = m_string.size();
    m_displayLength = qbpdf::stringByTrimmingTrailingWhitespaceAndNewlineCharacters(m_string).size();
    if (length - m_displayLength == 1)
        m_displayLength = length;
    m_widths = QByteArray(length * qsizetype(sizeof(double)), '\0');
}

void qbpdf::GlyphAdvances::measureOperand(QByteArrayView operand)
{
    if (operand.startsWith('[')) {
        operand = operand.sliced(1);
        if (!operand.isEmpty())
            operand.chop(1);
    }
    qsizetype position = 0;
    while (position < operand.size()) {
        const char c = operand[position];
        if (c == '(') {
            position = measureLiteralString(operand, position);
        } else if (c == '<') {
            position = measureHexString(operand, position + 1);
        } else if (QBPDFIsNumChar(c)) {
            // A TJ adjustment in thousandths of text space: it widens the glyph that follows.
            qsizetype end = 0;
            const double forward = qbpdf::WordSpacing::forwardMove(QBPDFObjectStrToFloat(operand.sliced(position), &end), m_writesDown);
            m_pendingAdjustment = forward / 1000;
            if (forward > m_wordMoveThreshold)
                m_wideMoves.push_back({m_glyphs.size(), m_codes.size()});
            position += std::max<qsizetype>(end, 1);
        } else {
            ++position;
        }
    }
}

qsizetype qbpdf::GlyphAdvances::measureLiteralString(QByteArrayView data, qsizetype position)
{
    m_hasPairByte = false;
    m_lastCodeByte = 0xFF;
    const qsizetype start = position + 1;
    if (m_readsCodeSpace) {
        position = measureOneByteLiteral(data, start);
        addCodesOfString(CodeSource::Literal);
    } else if (startsWithBytes(data, start, 0xFF, 0xFE))
        position = measureTwoByteLiteral(data, start, true);
    else if (m_twoByte || startsWithBytes(data, start, 0xFE, 0xFF))
        position = measureTwoByteLiteral(data, start, false);
    else
        position = measureOneByteLiteral(data, start);
    // An adjustment before a string without glyphs does not reach into the next string.
    m_pendingAdjustment = 0;
    return position;
}

qsizetype qbpdf::GlyphAdvances::measureOneByteLiteral(QByteArrayView data, qsizetype position)
{
    qsizetype depth = 1;
    while (position < data.size()) {
        const quint8 c = data[position++];
        switch (c) {
        case '\\':
            if (const std::optional<quint8> byte = qbpdf::readLiteralEscape(data, position))
                addLiteralByte(*byte);
            break;
        case '(':
            ++depth;
            addLiteralByte(c);
            break;
        case ')':
            if (--depth == 0)
                return position;
            addLiteralByte(c);
            break;
        case '\r':
            skipLineFeed(data, position);
            addLiteralByte('\n');
            break;
        default:
            addLiteralByte(c);
            break;
        }
    }
    return position;
}

// A parenthesis next to a 0 byte is half of a code, not string syntax. Big-endian codes take
// the string's first byte as it stands; little-endian ones (the string starts with FF FE) take
// the second byte of every pair as it stands unless it closes the string.
qsizetype qbpdf::GlyphAdvances::measureTwoByteLiteral(QByteArrayView data, qsizetype position, bool swapped)
{
    qsizetype depth = 1;
    if (!swapped && position < data.size() && data[position] != '\\')
        addCodeByte(data[position++]);
    while (position < data.size()) {
        const quint8 c = data[position++];
        if (swapped && m_hasPairByte && c != ')') {
            addCodeByte(c);
            continue;
        }
        const bool zeroFollows = position < data.size() && data[position] == 0;
        switch (c) {
        case '\\':
            if (const std::optional<quint8> byte = qbpdf::readLiteralEscape(data, position))
                addCodeByte(*byte);
            break;
        case '(':
            if (!(swapped ? m_lastCodeByte == 0 : zeroFollows))
                ++depth;
            addCodeByte(c);
            break;
        case ')': {
            const bool codeHalf = swapped ? !m_hasPairByte && zeroFollows : m_hasPairByte && m_pairByte == 0;
            if (!codeHalf && --depth == 0)
                return position;
            addCodeByte(c);
            break;
        }
        case '\r':
            skipLineFeed(data, position);
            addCodeByte('\n');
            break;
        default:
            addCodeByte(c);
            break;
        }
    }
    return position;
}

qsizetype qbpdf::GlyphAdvances::measureHexString(QByteArrayView data, qsizetype position)
{
    // A font with a code space takes the string's bytes and splits them once they are all read.
    const int digitsPerCode = m_twoByte && !m_readsCodeSpace ? 4 : 2;
    for (;;) {
        quint32 code = 0;
        int digits = 0;
        while (digits < digitsPerCode) {
            position = qbpdf::skipWhitespace(data, position);
            const int value = position < data.size() ? qbpdf::hexDigitValueOrInvalid(data[position]) : -1;
            if (value < 0)
                break;
            code = code << 4 | quint32(value);
            ++digits;
            ++position;
        }
        // Missing last digits count as 0, as for an odd digit at the end of a hex string.
        code <<= 4 * (digitsPerCode - digits);
        if (digits > 0 && m_readsCodeSpace)
            m_stringBytes.append(char(code));
        else if (digits > 0)
            addGlyph(code, CodeSource::HexString, digitsPerCode / 2);
        if (digits < digitsPerCode)
            break;
    }
    addCodesOfString(CodeSource::HexString);
    if (position < data.size() && data[position] == '>')
        ++position;
    m_pendingAdjustment = 0;
    return position;
}

void qbpdf::GlyphAdvances::addCodeByte(quint8 byte)
{
    m_lastCodeByte = byte;
    if (!m_hasPairByte) {
        m_pairByte = byte;
        m_hasPairByte = true;
        return;
    }
    m_hasPairByte = false;
    addGlyph(quint32(m_pairByte) << 8 | byte, CodeSource::Literal, 2);
}

void qbpdf::GlyphAdvances::addLiteralByte(quint8 byte)
{
    if (m_readsCodeSpace)
        m_stringBytes.append(char(byte));
    else
        addGlyph(byte, CodeSource::Literal, 1);
}

void qbpdf::GlyphAdvances::addCodesOfString(CodeSource source)
{
    for (qsizetype i = 0; i < m_stringBytes.size();) {
        const qsizetype length = m_font->codeLengthAt(m_stringBytes, i);
        addGlyph(qbpdf::codeNumber(QByteArrayView(m_stringBytes).sliced(i, length)), source, int(length));
        i += length;
    }
    m_stringBytes.clear();
}

void qbpdf::GlyphAdvances::addGlyph(quint32 code, CodeSource source, int length)
{
    for (int shift = 8 * (length - 1); shift >= 0; shift -= 8)
        m_codes.append(char(code >> shift));
    if (code == 0)
        return;
    const double glyphWidth = !m_font ? 0 : m_writesDown ? m_font->verticalAdvance(code) : m_font->widthForGlyph(code);
    const double wordSpacing = code == ' ' ? m_wordSpacing : 0;
    const double adjustment = m_pendingAdjustment * m_fontSize * m_scale;
    const double advance = ((m_pendingAdjustment + glyphWidth) * m_fontSize + m_charSpacing + wordSpacing) * m_scale;
    m_pendingAdjustment = 0;
    m_glyphs.push_back({advance, adjustment, source == CodeSource::Literal, m_codes.size() - length, length});
}

std::vector<size_t> qbpdf::GlyphAdvances::movesWithSpaces() const
{
    if (m_wideMoves.empty() || !m_font || m_codes.isEmpty())
        return {};
    qbpdf::WordSpacing::Positions positions;
    for (const WideMove &move : m_wideMoves)
        positions.append(move.codePosition);
    const auto spaced = qbpdf::WordSpacing::spaceCodePositions(m_codes, positions, *m_font);
    // Both in code order: each spaced position takes the first move made there.
    std::vector<size_t> moves;
    auto move = m_wideMoves.cbegin();
    for (const qsizetype at : spaced) {
        while (move->codePosition != at)
            ++move;
        moves.push_back(move->glyph);
    }
    if (m_string.size() != m_font->stringForData(m_codes).size() + qsizetype(moves.size()))
        return {};
    return moves;
}

std::vector<qsizetype> qbpdf::GlyphAdvances::charactersOfGlyphs(size_t spacedMoves) const
{
    std::vector<qsizetype> characters(m_glyphs.size(), 1);
    // Only text longer or shorter than its glyphs needs each code read again.
    if (!m_font || m_glyphs.size() + spacedMoves == size_t(m_string.size()))
        return characters;
    for (size_t index = 0; index < m_glyphs.size(); ++index) {
        const Glyph &glyph = m_glyphs[index];
        characters[index] = m_font->stringForData(QByteArrayView(m_codes).sliced(glyph.codeStart, glyph.codeLength)).size();
    }
    return characters;
}

void qbpdf::GlyphAdvances::storeAdvances()
{
    const std::vector<size_t> spacedMoves = movesWithSpaces();
    const std::vector<qsizetype> characters = charactersOfGlyphs(spacedMoves.size());
    // The advance of a glyph that shows no character goes to the next character's.
    double unshown = 0;
    auto move = spacedMoves.cbegin();
    for (size_t index = 0; index <= m_glyphs.size(); ++index) {
        if (move != spacedMoves.cend() && *move == index) {
            // The move goes to the space; after the last glyph, the move left over.
            double moveWidth = m_pendingAdjustment * m_fontSize * m_scale;
            if (index < m_glyphs.size()) {
                moveWidth = m_glyphs[index].adjustment;
                m_glyphs[index].advance -= moveWidth;
            }
            storeAdvance(moveWidth, false);
            ++move;
        }
        if (index >= m_glyphs.size())
            continue;
        const Glyph &glyph = m_glyphs[index];
        const qsizetype shown = characters[index];
        if (shown == 0) {
            unshown += glyph.advance;
            continue;
        }
        // The characters of one glyph share its advance.
        for (qsizetype character = 0; character < shown; ++character)
            storeAdvance((character == 0 ? unshown : 0) + glyph.advance / double(shown), glyph.fromLiteral);
        unshown = 0;
    }
}

void qbpdf::GlyphAdvances::storeAdvance(double advance, bool fromLiteral)
{
    if (m_glyphCount < m_string.size()) {
        std::memcpy(m_widths.data() + m_glyphCount * qsizetype(sizeof(double)), &advance, sizeof advance);
        m_total += float(advance);
        if (m_glyphCount < m_displayLength)
            m_displayTotal += float(advance);
        ++m_glyphCount;
    } else if (fromLiteral && !m_overrunLogged) {
        m_overrunLogged = true;
        qbpdf::logLine(QStringLiteral("Buffer overrun avoided for string: %1").arg(m_string));
    }
}

void qbpdf::GlyphAdvances::storeOnBlob(QBPDFTextBlob &blob) const
{
    blob.setWidthsData(m_widths);
    if (m_total != 0)
        blob.setWidth(m_total);
    if (m_displayTotal != 0)
        blob.setWidthForDisplay(m_displayTotal);
}
