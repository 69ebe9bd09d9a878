#include "text/TextOperandParser.h"
#include "support/ByteArrayOperations.h"

#include <QBPDFKit/fonts/QBPDFFont.h>
#include <QBPDFKit/geometry/AffineMatrix.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include "support/Log.h"
#include <QBPDFKit/text/QBPDFTextBlob.h>
#include "text/GlyphAdvances.h"
#include "text/TextTurn.h"
#include "text/WordSpacing.h"

#include <array>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Half the width of a column of vertical writing without glyphs, in ems: CJK glyphs are an em wide.
constexpr double verticalHalfColumn = 0.5;

// Blobs this close in y to the blob before them share its baseline.
constexpr double sameBaselineTolerance = 0.05;

// The bytes that end a run of plain bytes in a literal string.
constexpr std::array<bool, 256> endsPlainRun = [] {
    std::array<bool, 256> table{};
    for (const char c : {'\\', '(', ')', '\r'})
        table[quint8(c)] = true;
    return table;
}();

// Reads a literal string from just after its "(" to its matching ")" (or `end`) into `codes`;
// answers the position after it.
qsizetype decodeLiteral(QByteArrayView operand, qsizetype position, qsizetype end, qbpdf::TextOperandParser::Codes &codes)
{
    int depth = 1;
    while (position < end) {
        // Plain bytes go over in one run.
        qsizetype plain = position;
        while (plain < end && !endsPlainRun[quint8(operand[plain])])
            ++plain;
        codes.append(operand.data() + position, plain - position);
        position = plain;
        if (position >= end)
            break;
        const char c = operand[position++];
        if (c == '\\') {
            if (const std::optional<quint8> byte = qbpdf::readLiteralEscape(operand.first(end), position))
                codes.append(char(*byte));
        } else if (c == '\r') {
            // A carriage return, alone or before a line feed, is one line feed.
            if (position < end && operand[position] == '\n')
                ++position;
            codes.append('\n');
        } else {
            if (c == '(')
                ++depth;
            else if (c == ')' && --depth == 0)
                return position;
            codes.append(c);
        }
    }
    return position;
}

// Reads a hex string from just after its "<"; a last odd digit counts as followed by 0. A byte
// that is no digit falls back to reading the rest as a literal string, as some writers meant it.
qsizetype decodeHex(QByteArrayView operand, qsizetype position, qsizetype end, qbpdf::TextOperandParser::Codes &codes)
{
    const qsizetype contentStart = position;
    int high = -1;
    while (position < end) {
        const char c = operand[position++];
        if (QBPDFIsWhitespace(c))
            continue;
        if (c == '>')
            break;
        const int value = qbpdf::hexDigitValueOrInvalid(c);
        if (value < 0) {
            qbpdf::logLine(u"illegal character `%1' encountered in hex string, attempting to parse as string literal instead."_s.arg(
                QChar::fromLatin1(c)));
            return decodeLiteral(operand, contentStart, end, codes);
        }
        if (high < 0) {
            high = value;
        } else {
            codes.append(char(high << 4 | value));
            high = -1;
        }
    }
    if (high >= 0)
        codes.append(char(high << 4));
    return position;
}

QByteArray formattedNumber(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return QByteArray(buffer, result.ptr - buffer);
}

QByteArray hexCode(quint32 code, int digits)
{
    return QByteArray::number(code, 16).rightJustified(digits, '0');
}

// The bytes after the operand up to the text operator that shows it: whether it is a quote.
std::optional<bool> followingOperatorIsQuote(QByteArrayView data, qsizetype from)
{
    for (qsizetype i = from; i < data.size(); ++i) {
        const char c = data[i];
        if (c == '\'' || c == '"')
            return true;
        if (c == 'T' && i + 1 < data.size() && (data[i + 1] == 'j' || data[i + 1] == 'J'))
            return false;
    }
    return std::nullopt;
}

// Puts the code of a space in at each of the decoded word-space positions: 00 20 where the font
// reads that as one code, as it reads the text, else 20 (a published CMap may read it alone).
void insertWordSpaces(qbpdf::TextOperandParser::Decoded &decoded, const QBPDFFont &font)
{
    const QByteArrayView twoByteSpace("\0 ", 2);
    const QByteArrayView space = font.codeLengthAt(twoByteSpace, 0) == 2 ? twoByteSpace : QByteArrayView(" ");
    qbpdf::TextOperandParser::Codes spaced;
    spaced.reserve(decoded.codes.size() + decoded.spacePositions.size() * space.size());
    qsizetype copied = 0;
    for (const qsizetype at : std::as_const(decoded.spacePositions)) {
        spaced.append(decoded.codes.data() + copied, at - copied);
        spaced.append(space.data(), space.size());
        copied = at;
    }
    spaced.append(decoded.codes.data() + copied, decoded.codes.size() - copied);
    // Copied, not moved: this Qt's move assignment of a QVarLengthArray loses the target's own
    // heap buffer, a leak on every long run of text.
    decoded.codes = std::as_const(spaced);
}

// decodeOperand into `decoded`, which is empty: the caller keeps it in place.
void decodeOperandInto(QByteArrayView operand, double threshold, bool writesDown, qbpdf::TextOperandParser::Decoded &decoded)
{
    decoded.codes.reserve(operand.size());
    qsizetype position = 0;
    qsizetype end = operand.size();
    if (operand.startsWith('[')) {
        position = 1;
        if (operand.endsWith(']'))
            --end;
    }
    while (position < end) {
        const char c = operand[position];
        if (QBPDFIsWhitespace(c)) {
            ++position;
        } else if (c == '(') {
            position = decodeLiteral(operand, position + 1, end, decoded.codes);
        } else if (c == '<') {
            position = decodeHex(operand, position + 1, end, decoded.codes);
        } else if (QBPDFIsNumChar(c)) {
            qsizetype length = 0;
            const double adjustment = QBPDFObjectStrToFloat(operand.sliced(position, end - position), &length);
            position += std::max<qsizetype>(length, 1);
            if (qbpdf::WordSpacing::forwardMove(adjustment, writesDown) > threshold)
                decoded.spacePositions.append(decoded.codes.size());
            // An adjustment stands at the index of the code that follows it.
            while (decoded.adjustments.size() < decoded.codes.size())
                decoded.adjustments.append(0);
            decoded.adjustments.append(adjustment);
        } else {
            ++position;
        }
    }
}

// How far the glyphs of the codes reach left and right of their column's line in vertical
// writing, in ems: from each glyph's position vector and width.
std::pair<double, double> columnReach(const QBPDFFont &font, QByteArrayView codes)
{
    double left = 0;
    double right = 0;
    bool anyGlyph = false;
    for (qsizetype i = 0; i < codes.size();) {
        const qsizetype length = font.codeLengthAt(codes, i);
        if (length <= 0 || i + length > codes.size())
            break;
        const quint32 code = qbpdf::codeNumber(codes.sliced(i, length));
        const double originX = font.verticalOriginX(code);
        left = std::max(left, originX);
        right = std::max(right, font.widthForGlyph(code) - originX);
        anyGlyph = true;
        i += length;
    }
    return anyGlyph ? std::pair(left, right) : std::pair(verticalHalfColumn, verticalHalfColumn);
}

// Vertical writing: the text runs down text space's y axis, and its glyphs stand across the
// column's line as their position vectors put them. Their right (text space's x axis) takes the
// place of the top of a line's glyphs: where it points down the page, the glyphs hang from the
// line; where the column runs leftward on the page, so does the text.
void placeColumn(const QBPDFFont &font, const qbpdf::AffineMatrix &rendering, qbpdf::TextOperandParser::ShownText &shown)
{
    const auto [left, right] = columnReach(font, shown.decoded.codeBytes());
    const auto extent = [&](double ems) {
        const double x = std::abs(ems * rendering.m11);
        const double y = std::abs(ems * rendering.m12);
        // Along the axis it mostly runs on, as for the band of a line.
        return std::max(x, y);
    };
    shown.runsLeftward = rendering.m21 > 0;
    shown.hangsBelow = rendering.m12 < 0 && std::abs(rendering.m12) > std::abs(rendering.m11);
    shown.ascent = extent(shown.hangsBelow ? left : right);
    shown.descent = -extent(shown.hangsBelow ? right : left);
}

} // namespace

qbpdf::TextOperandParser::Decoded qbpdf::TextOperandParser::decodeOperand(QByteArrayView operand, double threshold,
                                                                           bool writesDown)
{
    Decoded decoded;
    decodeOperandInto(operand, threshold, writesDown, decoded);
    return decoded;
}

std::optional<QByteArray> qbpdf::TextOperandParser::rewriteText(const Decoded &decoded, bool twoByte, QByteArrayView data,
                                                              qsizetype operandEnd)
{
    const std::optional<bool> quote = followingOperatorIsQuote(data, operandEnd);
    if (!quote)
        return std::nullopt;
    QByteArray text = *quote ? "T* " : "";
    const QByteArrayView codes = decoded.codeBytes();
    if (codes.startsWith("\xFE\xFF"))
        return text;
    const qsizetype step = twoByte ? 2 : 1;
    for (qsizetype i = 0; i + step <= codes.size(); i += step) {
        if (!text.isEmpty())
            text += ' ';
        QByteArray ending = " Tj";
        if (i < decoded.adjustments.size() && decoded.adjustments.at(i) != 0) {
            text += '[' + formattedNumber(decoded.adjustments.at(i)) + ' ';
            ending = "] TJ";
        }
        const auto byte = quint8(codes[i]);
        if (twoByte)
            text += '<' + hexCode(quint32(byte) << 8 | quint8(codes[i + 1]), 4) + '>';
        else if (byte == '(' || byte == ')' || byte == '\\')
            text += QByteArray("(\\") + char(byte) + ')';
        else if (byte >= 32 && byte <= 126)
            text += QByteArray("(") + char(byte) + ')';
        else
            text += '<' + hexCode(byte, 2) + '>';
        text += ending;
    }
    // A move after the last code still carries the text after it along.
    if (decoded.adjustments.size() > codes.size() && decoded.adjustments.last() != 0)
        text += " [" + formattedNumber(decoded.adjustments.last()) + "] TJ";
    return text;
}

bool qbpdf::TextOperandParser::readOperand(const QBPDFGraphicsState &gstate, const FontLookup &fonts, qbpdf::Range range,
                                         QByteArrayView data, bool keepCodes, ShownText &shown)
{
    if (range.length <= 0)
        return false;
    if (range.location < 0 || range.end() > data.size()) {
        qbpdf::logLine(u"Failed to parse text blob. Content out of range."_s);
        return false;
    }
    const QByteArrayView operand = data.sliced(range.location, range.length);
    const double fontSize = gstate.TfontSize();
    const auto textSpace =
        qbpdf::AffineMatrix::withValues(fontSize * gstate.ThorizontalScaling(), 0, 0, fontSize, 0, gstate.Trise());
    const auto textMatrix = qbpdf::AffineMatrix::of(gstate.textMatrix());
    const auto ctm = qbpdf::AffineMatrix::of(gstate.CTM());
    const qbpdf::AffineMatrix textRendering = textSpace * textMatrix * ctm;
    shown.origin = QPointF(textRendering.dx, textRendering.dy);
    // Where the text's x axis points left in display space, its glyphs follow each other leftwards.
    shown.runsLeftward = textRendering.m11 < 0;

    const QString &fontName = gstate.TfontKey();
    const auto font = fontName.isNull() ? nullptr : fonts(fontName);
    shown.twoByte = font && font->isTwoByte();
    const double fontAscent = font ? font->ascent() : 0;
    const double fontDescent = font ? font->descent() : 0;

    // The band above and below the baseline, in display space.
    const qbpdf::AffineMatrix scale = ctm.linear() * textMatrix.linear() * textSpace;
    const auto extent = [&](double height) {
        const qbpdf::AffineMatrix m = qbpdf::AffineMatrix::translation(0, height) * scale;
        // Along the axis it mostly runs on: a quarter-turned matrix leaves rounding noise in dy.
        return std::max(std::abs(m.dy), std::abs(m.dx)) == std::abs(m.dy) ? std::abs(m.dy) : std::abs(m.dx);
    };
    // Glyphs turned upside down (a negative font size, a mirroring matrix) hang from the
    // baseline: their ascent reaches below it and their descent above.
    shown.hangsBelow = scale.m22 < 0;
    shown.ascent = extent(shown.hangsBelow ? fontDescent : fontAscent);
    shown.descent = -extent(shown.hangsBelow ? fontAscent : fontDescent);
    shown.writesDown = font && font->isVerticalMode();

    Decoded &decoded = shown.decoded;
    decodeOperandInto(operand, qbpdf::WordSpacing::adjustmentThreshold(font.get()), shown.writesDown, decoded);
    // An array of adjustments alone still moves the text: a blob without text that wide.
    if (!showsSomething(decoded))
        return false;
    if (shown.writesDown)
        placeColumn(*font, textRendering.linear(), shown);
    if (font && !decoded.codes.isEmpty()) {
        // Wide moves stand for word spaces where the text has none of its own.
        if (!decoded.spacePositions.isEmpty() && !keepCodes) {
            // Copied, not moved (see insertWordSpaces).
            const auto positions =
                qbpdf::WordSpacing::spaceCodePositions(decoded.codeBytes(), decoded.spacePositions, *font);
            decoded.spacePositions = positions;
            insertWordSpaces(decoded, *font);
        }
        shown.text = font->stringForData(decoded.codeBytes());
    }
    return true;
}

std::shared_ptr<QBPDFTextBlob> qbpdf::TextOperandParser::textBlob(ShownText &&shown,
                                                                const QBPDFGraphicsState &gstate,
                                                                const std::shared_ptr<QBPDFTextBlob> &lastBlob,
                                                                const std::shared_ptr<QBPDFObjectStream> &stream,
                                                                qbpdf::Range range, QByteArrayView data)
{
    const double lastY = lastBlob ? lastBlob->location().y() : 0;
    const QPointF origin = shown.origin;
    const QPointF location(origin.x(), std::abs(origin.y() - lastY) <= sameBaselineTolerance ? lastY : origin.y());
    const bool adjustmentsOnly = shown.decoded.codes.isEmpty();
    const auto blob = QBPDFTextBlob::textBlobAt(location, shown.ascent, shown.descent, gstate, stream, range,
                                                adjustmentsOnly ? QString(u""_s) : std::move(shown.text), data);
    blob->setRunsLeftward(shown.runsLeftward);
    blob->setHangsBelow(shown.hangsBelow);
    blob->setWritesDown(shown.writesDown);
    // The move is in thousandths of the font size, along the line as the glyphs would be.
    if (adjustmentsOnly)
        blob->setWidth(qbpdf::WordSpacing::forwardMove(shown.decoded.adjustments.first(), shown.writesDown) / 1000
                       * std::abs(gstate.TfontSize()) * qbpdf::GlyphAdvances::scaleOfAdvances(gstate, shown.writesDown));
    // Text shown without a move in between starts where the text before it ends, whatever
    // its rise; a leftward run at the same origin continues it too, or is continued.
    const bool shownAfterLast = lastBlob && lastBlob->gstate().textPlacement() == gstate.textPlacement();
    const QPointF lineGap = lastBlob ? qbpdf::TextTurn::lineOrigin(*lastBlob) - qbpdf::TextTurn::lineOrigin(*blob) : QPointF();
    const bool continuesLast = lastBlob && (shownAfterLast || shown.runsLeftward || lastBlob->runsLeftward())
        && std::abs(lineGap.x()) <= sameBaselineTolerance && std::abs(lineGap.y()) <= sameBaselineTolerance;
    if (continuesLast)
        blob->setContinues(lastBlob);
    return blob;
}
