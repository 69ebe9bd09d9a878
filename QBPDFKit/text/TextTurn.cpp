#include "text/TextTurn.h"

#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace qbpdf::TextTurn {

Turn turnOf(const QBPDFTextBlob &blob)
{
    // The glyphs' upward axis decides, not their advance, which mirrored text turns about. In
    // vertical writing their right (text space's x axis) stands for their top: upright glyphs
    // follow each other down the page, as turned-down text does, and under a text matrix turned
    // a quarter they run across it.
    const QBPDFGraphicsState &state = blob.gstate();
    const QTransform &text = state.textMatrix();
    const QTransform &ctm = state.CTM();
    const double textX = blob.writesDown() ? text.m11() : text.m21();
    const double textY = blob.writesDown() ? text.m12() : text.m22();
    const double upX = textX * ctm.m11() + textY * ctm.m21();
    const double upY = textX * ctm.m12() + textY * ctm.m22();
    if (std::abs(upX) <= std::abs(upY))
        return Turn::Upright;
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
    return inLineFrame(blob.location(), turn).x();
}

bool readsUpsideDown(const QBPDFTextBlob &blob)
{
    return blob.hangsBelow() && blob.runsLeftward() && turnOf(blob) == Turn::Upright;
}

bool runsAgainstTurn(const QBPDFTextBlob &blob, Turn turn)
{
    if (turn == Turn::Upright || blob.writesDown())
        return false;
    // The glyphs' advance (text space's x axis, scaled by the font size and the horizontal
    // scale) on the page, up or down it.
    const QBPDFGraphicsState &state = blob.gstate();
    const QTransform &text = state.textMatrix();
    const QTransform &ctm = state.CTM();
    const double advanceY =
        state.TfontSize() * state.ThorizontalScaling() * (text.m11() * ctm.m12() + text.m12() * ctm.m22());
    return turn == Turn::Up ? advanceY < 0 : advanceY > 0;
}

bool readsBackwards(const QBPDFTextBlob &blob)
{
    const Turn turn = turnOf(blob);
    return turn == Turn::Upright ? blob.runsLeftward() : runsAgainstTurn(blob, turn);
}

double readingAlong(const QBPDFTextBlob &blob, Turn turn, bool backwards)
{
    if (!backwards)
        return alongLine(blob, turn);
    return turn == Turn::Upright ? -blob.textOrigin().x() : -alongLine(blob, turn);
}

bool level(const QBPDFTextBlob &blob, const QBPDFTextBlob &other)
{
    const Turn turn = turnOf(blob);
    if (turn != turnOf(other))
        return false;
    const auto band = [turn](const QBPDFTextBlob &text) {
        const double bottom = lineAcross(text, turn) + text.descent();
        const double top = bottom + text.height();
        return std::pair(std::min(bottom, top), std::max(bottom, top));
    };
    const auto [bottom, top] = band(blob);
    const auto [otherBottom, otherTop] = band(other);
    // A blob without height (font size 0) has no band to share: it is on the other's line
    // when its baseline lies within that band, or on the same baseline.
    if (blob.height() == 0 || other.height() == 0) {
        const auto baselineWithin = [](double y, double low, double high) { return y >= low && y <= high; };
        const double baseline = lineAcross(blob, turn);
        const double otherBaseline = lineAcross(other, turn);
        return baseline == otherBaseline || (blob.height() == 0 && baselineWithin(baseline, otherBottom, otherTop))
            || (other.height() == 0 && baselineWithin(otherBaseline, bottom, top));
    }
    const double overlap = std::max(0.0, std::min(top, otherTop) - std::max(bottom, otherBottom));
    return !(overlap / blob.height() < 0.5 && overlap / other.height() < 0.5);
}

bool mostlyUpsideDown(const QList<std::shared_ptr<QBPDFTextBlob>> &blobs)
{
    qsizetype balance = 0;
    for (const auto &blob : blobs) {
        if (turnOf(*blob) == Turn::Upright)
            balance += readsUpsideDown(*blob) ? blob->string().size() : -blob->string().size();
    }
    return balance > 0;
}

int readingOrder(const QBPDFTextBlob &blob, bool upsideDown, const QBPDFTextBlob &other, bool otherUpsideDown,
                 bool pageUpsideDown)
{
    const Turn mine = turnOf(blob);
    const Turn theirs = turnOf(other);
    if (mine != theirs)
        return mine < theirs ? -1 : 1;
    if (upsideDown != otherUpsideDown)
        return upsideDown == pageUpsideDown ? -1 : 1;
    if (!level(blob, other)) {
        const double firstLines = pageUpsideDown && mine == Turn::Upright ? -1 : 1;
        const double across = firstLines * lineAcross(blob, mine);
        const double otherAcross = firstLines * lineAcross(other, mine);
        if (across != otherAcross)
            return across > otherAcross ? -1 : 1;
    }
    // Mirrored text reads from the right as upside-down text does; level with text read from the
    // left, it follows that text, so that each keeps its own direction.
    const bool fromTheRight = upsideDown || readsBackwards(blob);
    const bool otherFromTheRight = otherUpsideDown || readsBackwards(other);
    if (fromTheRight != otherFromTheRight)
        return fromTheRight ? 1 : -1;
    const double along = readingAlong(blob, mine, fromTheRight);
    const double otherAlong = readingAlong(other, mine, otherFromTheRight);
    if (along != otherAlong)
        return along > otherAlong ? 1 : -1;
    const auto position = quint64(blob.dataRange().location);
    const auto otherPosition = quint64(other.dataRange().location);
    return position < otherPosition ? -1 : (position > otherPosition ? 1 : 0);
}

QPointF lineEnd(const QBPDFTextBlob &blob, Turn turn)
{
    const QPointF origin = blob.location();
    const double width = runsAgainstTurn(blob, turn) ? -blob.width() : blob.width();
    switch (turn) {
    case Turn::Up:
        return {origin.x(), origin.y() + width};
    case Turn::Down:
        return {origin.x(), origin.y() - width};
    case Turn::Upright:
        break;
    }
    return {blob.textEndX(), origin.y()};
}

QPointF inLineFrame(QPointF point, Turn turn)
{
    return {turn == Turn::Upright ? point.x() : turn == Turn::Up ? point.y() : -point.y(), acrossAt(point, turn)};
}

QRectF inLineFrame(const QRectF &rect, Turn turn)
{
    return QRectF(inLineFrame(rect.topLeft(), turn), inLineFrame(rect.bottomRight(), turn)).normalized();
}

QRectF turnedRect(const QBPDFTextBlob &blob, Turn turn)
{
    const QPointF origin = blob.location();
    const double bottom = acrossLines(blob, turn) + blob.descent();
    const double top = bottom + blob.height();
    // Across the line, a turned blob's extent lies along x, mirrored for text turned up.
    const double left = turn == Turn::Up ? -top : bottom;
    // Its glyphs run up the page from its origin turned up, down it turned down; mirrored, the other way.
    const bool upThePage = (turn == Turn::Up) != runsAgainstTurn(blob, turn);
    const double start = upThePage ? origin.y() : origin.y() - blob.width();
    return {left, start, blob.height(), blob.width()};
}

QRectF turnedRangeRect(const QBPDFTextBlob &blob, Turn turn, Range range)
{
    // The blob measures the range from its location as if it ran across: offset and length.
    const QRectF across = blob.rectForRangeInPageString(range);
    const double offset = across.x() - blob.location().x();
    const bool upThePage = (turn == Turn::Up) != runsAgainstTurn(blob, turn);
    const double start = upThePage ? blob.location().y() + offset : blob.location().y() - offset - across.width();
    const QRectF whole = turnedRect(blob, turn);
    return {whole.x(), start, whole.width(), across.width()};
}

} // namespace qbpdf::TextTurn
