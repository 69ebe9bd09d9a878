#include "text/WordSpacing.h"

#include <QBPDFKit/fonts/QBPDFFont.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>
#include "text/GlyphAdvances.h"
#include "text/TextTurn.h"

#include <cmath>

namespace qbpdf {

namespace {

// Words are apart where the gap exceeds this part of a word space. Kerning and tracking inside
// words stay below it; the narrowest word spaces of justified lines and the cell gaps of
// tables reach above it. On real files the words agree with pdftotext's alike for any part
// from a quarter to two fifths.
constexpr double wordGapFraction = 0.3;

// A font size's part of its space width outside this range is no word space.
constexpr double narrowestSpace = 0.1;
constexpr double widestSpace = 0.75;
constexpr double usualSpace = 0.25;

// Repeated text lies within this part of its height of the text it repeats.
constexpr double repeatTolerance = 0.15;

}

double WordSpacing::spaceWidth(const QBPDFFont *font)
{
    if (!font || font->isTwoByte() || !font->showsSpace(" "))
        return usualSpace;
    const double width = font->widthForGlyph(' ');
    return width >= narrowestSpace && width <= widestSpace ? width : usualSpace;
}

double WordSpacing::adjustmentThreshold(const QBPDFFont *font)
{
    return wordGapFraction * spaceWidth(font) * 1000;
}

double WordSpacing::spaceWidthOnPage(const QBPDFTextBlob &blob, const QBPDFFont *font)
{
    const QBPDFGraphicsState &state = blob.gstate();
    return spaceWidth(font) * std::abs(state.TfontSize()) * GlyphAdvances::scaleOfAdvances(state, blob.writesDown());
}

double WordSpacing::glyphsEnd(const QBPDFTextBlob &blob)
{
    const QBPDFGraphicsState &state = blob.gstate();
    // Character spacing moves vertical writing up its column, against its advance.
    const double spacing = state.TcharSpacing() * GlyphAdvances::scaleOfAdvances(state, blob.writesDown())
        * (state.TfontSize() < 0 ? -1 : 1) * (blob.writesDown() ? -1 : 1);
    return TextTurn::readingAlong(blob, TextTurn::turnOf(blob), TextTurn::readsBackwards(blob)) + blob.width() - spacing;
}

bool WordSpacing::separatesWords(double gap, double spaceWidthOnPage)
{
    return gap > wordGapFraction * spaceWidthOnPage;
}

bool WordSpacing::repeats(const QBPDFTextBlob &blob, const QBPDFTextBlob &earlier)
{
    // Repeated text covers most of the text it repeats, even a single narrow glyph.
    const double tolerance = std::min(repeatTolerance * std::max(blob.height(), earlier.height()), earlier.width() / 2);
    const QPointF offset = blob.location() - earlier.location();
    // Text not measured yet cannot be seen to lie over other text.
    return blob.width() > 0 && !blob.string().isEmpty() && blob.runsLeftward() == earlier.runsLeftward()
        && blob.hangsBelow() == earlier.hangsBelow() && blob.string() == earlier.string() && std::abs(offset.x()) <= tolerance
        && std::abs(offset.y()) <= tolerance && std::abs(blob.width() - earlier.width()) <= tolerance;
}

WordSpacing::Positions WordSpacing::spaceCodePositions(QByteArrayView codes, const Positions &moves,
                                                       const QBPDFFont &font)
{
    Positions kept;
    // The codes are walked once, in step with the moves (in code order): codes may differ in length.
    qsizetype codeStart = 0;
    qsizetype previousStart = -1;
    for (const qsizetype at : moves) {
        while (codeStart < at && codeStart < codes.size()) {
            previousStart = codeStart;
            codeStart += font.codeLengthAt(codes, codeStart);
        }
        const bool spaceBefore = codeStart == at && previousStart >= 0
            && font.showsSpace(codes.sliced(previousStart, at - previousStart));
        const qsizetype codeLength = at < codes.size() ? font.codeLengthAt(codes, at) : 0;
        const bool spaceAfter = codeLength > 0 && at + codeLength <= codes.size() && font.showsSpace(codes.sliced(at, codeLength));
        if (!spaceBefore && !spaceAfter && (kept.isEmpty() || kept.last() != at))
            kept.append(at);
    }
    return kept;
}

} // namespace qbpdf
