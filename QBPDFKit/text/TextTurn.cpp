#include "text/TextTurn.h"

#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <cmath>

namespace qbpdf::TextTurn {

Turn turnOf(const QBPDFTextBlob &blob)
{
    // The glyphs' upward axis decides, not their advance, which mirrored text turns about.
    const QBPDFGraphicsState &state = blob.gstate();
    const QTransform &text = state.textMatrix();
    const QTransform &ctm = state.CTM();
    const double upX = text.m21() * ctm.m11() + text.m22() * ctm.m21();
    const double upY = text.m21() * ctm.m12() + text.m22() * ctm.m22();
    // Upright glyphs of vertical writing follow each other down the page, as turned-down text does.
    if (std::abs(upX) <= std::abs(upY))
        return blob.writesDown() ? Turn::Down : Turn::Upright;
    return upX < 0 ? Turn::Up : Turn::Down;
}

namespace {

double acrossAt(QPointF point, Turn turn)
{
    switch (turn) {
    case Turn::Up:
        return -point.x();
    case Turn::Down:
        return point.x();
    case Turn::Upright:
        break;
    }
    return point.y();
}

} // namespace

double acrossLines(const QBPDFTextBlob &blob, Turn turn)
{
    return acrossAt(blob.location(), turn);
}

double lineAcross(const QBPDFTextBlob &blob, Turn turn)
{
    return acrossAt(blob.location() - riseOffset(blob), turn);
}

QPointF riseOffset(const QBPDFTextBlob &blob)
{
    // The rise moves along the glyphs' upward axis: text space (0, rise) through the text
    // matrix and the CTM.
    const QBPDFGraphicsState &state = blob.gstate();
    const QTransform &text = state.textMatrix();
    const QTransform &ctm = state.CTM();
    const double rise = state.Trise();
    return {rise * (text.m21() * ctm.m11() + text.m22() * ctm.m21()),
            rise * (text.m21() * ctm.m12() + text.m22() * ctm.m22())};
}

QPointF lineOrigin(const QBPDFTextBlob &blob)
{
    return blob.textOrigin() - riseOffset(blob);
}

// How far along its line the blob starts.
double alongLine(const QBPDFTextBlob &blob, Turn turn)
{
    switch (turn) {
    case Turn::Up:
        return blob.location().y();
    case Turn::Down:
        return -blob.location().y();
    case Turn::Upright:
        break;
    }
    return blob.location().x();
}

QRectF turnedRect(const QBPDFTextBlob &blob, Turn turn)
{
    const QPointF origin = blob.location();
    const double bottom = acrossLines(blob, turn) + blob.descent();
    const double top = bottom + blob.height();
    // Across the line, a turned blob's extent lies along x, mirrored for text turned up.
    const double left = turn == Turn::Up ? -top : bottom;
    const double start = turn == Turn::Up ? origin.y() : origin.y() - blob.width();
    return {left, start, blob.height(), blob.width()};
}

QRectF turnedRangeRect(const QBPDFTextBlob &blob, Turn turn, Range range)
{
    // The blob measures the range from its location as if it ran across: offset and length.
    const QRectF across = blob.rectForRangeInPageString(range);
    const double offset = across.x() - blob.location().x();
    const double start = turn == Turn::Up ? blob.location().y() + offset : blob.location().y() - offset - across.width();
    const QRectF whole = turnedRect(blob, turn);
    return {whole.x(), start, whole.width(), across.width()};
}

} // namespace qbpdf::TextTurn
