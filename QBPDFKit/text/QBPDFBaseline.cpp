#include <QBPDFKit/text/QBPDFBaseline.h>

#include "text/TextTurn.h"

#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include "text/AttributedString.h"
#include "text/GlyphAdvances.h"
#include "text/WordSpacing.h"
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype notFound = QBPDFTextBlob::notFound;

std::span<const double> advancesOf(const QBPDFTextBlob &blob)
{
    const QByteArray &data = blob.widthsData();
    return {reinterpret_cast<const double *>(data.constData()), std::size_t(blob.nWidths())};
}

qsizetype firstPositionOf(const QBPDFTextBlob &blob)
{
    return blob.rangeInPageString().location;
}

// Leftward (mirrored) text: the line's blobs need not follow each other from left to right.
bool holdsLeftwardText(const QBPDFBaseline::Blobs &blobs)
{
    return std::any_of(blobs.cbegin(), blobs.cend(), [](const auto &blob) { return blob->runsLeftward(); });
}

// From the baseline up, or down for glyphs that hang from it; across its line for a turned blob.
QRectF blobRect(const QBPDFTextBlob &blob)
{
    if (const auto turn = qbpdf::TextTurn::turnOf(blob); turn != qbpdf::TextTurn::Turn::Upright)
        return qbpdf::TextTurn::turnedRect(blob, turn);
    const double y = blob.hangsBelow() ? blob.location().y() - blob.height() : blob.location().y();
    return {blob.location().x(), y, blob.width(), blob.height()};
}

// Half-open on the maximum edges, as a point belongs to one of two neighbouring rectangles.
bool rectContains(const QRectF &rect, QPointF point)
{
    return point.x() >= qbpdf::minX(rect) && point.x() < qbpdf::maxX(rect) && point.y() >= qbpdf::minY(rect)
        && point.y() < qbpdf::maxY(rect);
}

// Union that skips null rectangles.
QRectF unite(const QRectF &a, const QRectF &b)
{
    if (a.isNull())
        return b;
    if (b.isNull())
        return a;
    return a.united(b);
}

// The end of a range given by a caller, which may lie at the not-found location: never past the
// largest position, so that no sum overflows.
qsizetype endOf(qbpdf::Range range)
{
    return range.location > notFound - range.length ? notFound : range.end();
}

qbpdf::Range intersection(qbpdf::Range a, qbpdf::Range b)
{
    const qsizetype start = std::max(a.location, b.location);
    const qsizetype end = std::min(endOf(a), endOf(b));
    return end > start ? qbpdf::Range{start, end - start} : qbpdf::Range{};
}

// "[n]TJ": a text move of `adjustment` thousandths of an em, written in plain decimals (a
// content stream reads no exponent); 0 when it is no finite number.
QByteArray textMoveOperation(double adjustment)
{
    if (!std::isfinite(adjustment))
        adjustment = 0;
    return "[" + qbpdf::trimmedFloatBytes(adjustment) + "]TJ";
}

void lengthenRange(QBPDFTextBlob &blob, qsizetype by)
{
    qbpdf::Range range = blob.rangeInPageString();
    range.length += by;
    blob.setRangeInPageString(range);
}

// A blob that repeats the text of the blob before it (drawn over it) shares that blob's
// characters: its range starts within that blob's.
bool sharesCharactersOf(const QBPDFTextBlob &blob, const QBPDFTextBlob &earlier)
{
    const qbpdf::Range range = blob.rangeInPageString();
    const qbpdf::Range earlierRange = earlier.rangeInPageString();
    return range.location >= earlierRange.location && range.location < earlierRange.end();
}

QString rangeText(qbpdf::Range range)
{
    return u"{%1, %2}"_s.arg(range.location).arg(range.length);
}

// The character of the blob whose advance reaches `target`, walking from `start` along its line.
// How many of the blob's glyphs, laid from `start`, start before `target`.
qsizetype glyphsStartingBefore(const QBPDFTextBlob &blob, double start, double target)
{
    qsizetype added = 0;
    for (const double advance : advancesOf(blob)) {
        if (start >= target)
            break;
        start += advance;
        ++added;
    }
    return added;
}

qsizetype positionBefore(const QBPDFTextBlob &blob, double start, double target)
{
    return firstPositionOf(blob) + std::max<qsizetype>(glyphsStartingBefore(blob, start, target) - 1, 0);
}

// The page area of the part of a range in the blob, along y for a turned blob.
QRectF rectInBlob(const QBPDFTextBlob &blob, qbpdf::Range range)
{
    const qbpdf::TextTurn::Turn turn = qbpdf::TextTurn::turnOf(blob);
    return turn == qbpdf::TextTurn::Turn::Upright ? blob.rectForRangeInPageString(range)
                                                  : qbpdf::TextTurn::turnedRangeRect(blob, turn, range);
}

// Where a line's glyphs lie along it in reading order: page x for text read left to right, x
// mirrored for text read from the right (upside down or mirrored: its blobs and glyphs run from
// the right), y for text turned up and y mirrored for text turned down, each the other way for
// mirrored turned text. Each blob's glyphs follow its advances forward from its start.
class ReadingFrame
{
public:
    explicit ReadingFrame(const QBPDFBaseline::Blobs &blobs)
    {
        if (blobs.isEmpty())
            return;
        m_turn = qbpdf::TextTurn::turnOf(*blobs.first());
        m_backwards = qbpdf::TextTurn::readsBackwards(*blobs.first());
    }

    bool runsLeftToRight() const { return m_turn == qbpdf::TextTurn::Turn::Upright && !m_backwards; }
    bool readsFromTheRight() const { return m_turn == qbpdf::TextTurn::Turn::Upright && m_backwards; }

    // A page coordinate along the line (x, or y for a turned line) as the reading sees it.
    double along(double coordinate) const
    {
        const bool mirrored = (m_turn == qbpdf::TextTurn::Turn::Down) != m_backwards;
        return mirrored ? -coordinate : coordinate;
    }
    double along(QPointF point) const { return along(m_turn == qbpdf::TextTurn::Turn::Upright ? point.x() : point.y()); }
    double startOf(const QBPDFTextBlob &blob) const { return qbpdf::TextTurn::readingAlong(blob, m_turn, m_backwards); }
    // Where the rectangle starts and ends along the line in reading order.
    std::pair<double, double> span(const QRectF &rect) const
    {
        const double first = along(rect.topLeft());
        const double second = along(rect.bottomRight());
        return std::minmax(first, second);
    }

private:
    qbpdf::TextTurn::Turn m_turn = qbpdf::TextTurn::Turn::Upright;
    bool m_backwards = false;
};

// The glyph holding `along`, in the last blob whose first glyph ends at or before it; a blob not
// yet measured counts as a first glyph of no width.
qsizetype positionHolding(const QBPDFBaseline::Blobs &blobs, const ReadingFrame &frame, double along)
{
    const auto blob = std::find_if(blobs.crbegin(), blobs.crend(), [&](const auto &candidate) {
        const auto advances = advancesOf(*candidate);
        return frame.startOf(*candidate) + (advances.empty() ? 0 : advances.front()) <= along;
    });
    if (blob == blobs.crend())
        return 0;
    const auto advances = advancesOf(**blob);
    double end = frame.startOf(**blob);
    if (advances.empty() || along <= end)
        return firstPositionOf(**blob) - 1;
    qsizetype index = 0;
    for (; index < qsizetype(advances.size()); ++index) {
        end += advances[index];
        if (end >= along)
            break;
    }
    return firstPositionOf(**blob) + std::min<qsizetype>(index, advances.size() - 1);
}

// The first glyph starting at or after `along`; notFound when there is none.
qsizetype positionFrom(const QBPDFBaseline::Blobs &blobs, const ReadingFrame &frame, double along)
{
    const auto blob = std::find_if(blobs.crbegin(), blobs.crend(),
                                   [&](const auto &candidate) { return frame.startOf(*candidate) <= along; });
    if (blob == blobs.crend()) {
        if (!blobs.isEmpty() && frame.startOf(*blobs.first()) >= along)
            return firstPositionOf(*blobs.first());
        return notFound;
    }
    return firstPositionOf(**blob) + glyphsStartingBefore(**blob, frame.startOf(**blob), along);
}

}

bool QBPDFIsEmptyGap(QBPDFGap gap)
{
    return gap.width == 0;
}

std::shared_ptr<QBPDFBaseline> QBPDFBaseline::baselineWithBlobs(const Blobs &blobs, qbpdf::Range rangeInPageString)
{
    return std::make_shared<QBPDFBaseline>(blobs, rangeInPageString);
}

QBPDFBaseline::QBPDFBaseline(const Blobs &blobs, qbpdf::Range rangeInPageString)
    : m_blobs(blobs), m_rangeInPageString(rangeInPageString)
{
}

QRectF QBPDFBaseline::bounds()
{
    if (!m_boundsComputed)
        computeBounds();
    return m_bounds;
}

double QBPDFBaseline::minX()
{
    return qbpdf::minX(bounds());
}

double QBPDFBaseline::maxX()
{
    return qbpdf::maxX(bounds());
}

void QBPDFBaseline::layOutBlobsEndToEnd()
{
    Blobs kept{m_blobs.first()};
    const QBPDFTextBlob *anchor = m_blobs.first().get();
    // Turned text and vertical writing run along y: their blobs stay where they were placed.
    const bool runsAlongY = qbpdf::TextTurn::turnOf(*anchor) != qbpdf::TextTurn::Turn::Upright;
    double previousX = anchor->location().x();
    double previousWidth = anchor->width();
    for (qsizetype i = 1; i < m_blobs.size(); ++i) {
        QBPDFTextBlob &blob = *m_blobs[i];
        // Text drawn over the text before it stays where it is.
        if (sharesCharactersOf(blob, *m_blobs[i - 1])) {
            kept.append(m_blobs[i]);
            continue;
        }
        // Text whose own operator set the position starts there, not after the text before it.
        const bool placedByItsOwnMove = blob.gstate().textPlacement() != m_blobs[i - 1]->gstate().textPlacement();
        if (runsAlongY || blob.location().x() != anchor->location().x() || placedByItsOwnMove)
            anchor = &blob;
        else
            blob.setLocation({previousX + previousWidth, blob.location().y()});
        previousX = blob.location().x();
        previousWidth = blob.width();
        if (!blob.string().isEmpty())
            kept.append(m_blobs[i]);
        else if (blob.rangeInPageString().length > 0)
            // The dropped blob ended the line: the line feed goes to the blob before it.
            lengthenRange(*kept.last(),
                          std::max<qsizetype>(blob.rangeInPageString().end() - kept.last()->rangeInPageString().end(), 0));
    }
    m_blobs = kept;
}

void QBPDFBaseline::computeBounds()
{
    if (m_blobs.isEmpty()) {
        m_bounds = QRectF();
        return;
    }
    layOutBlobsEndToEnd();
    const qbpdf::TextTurn::Turn turn = qbpdf::TextTurn::turnOf(*m_blobs.first());
    if (turn != qbpdf::TextTurn::Turn::Upright) {
        m_bounds = QRectF();
        for (const auto &blob : std::as_const(m_blobs))
            m_bounds = unite(m_bounds, qbpdf::TextTurn::turnedRect(*blob, turn));
        m_boundsComputed = true;
        return;
    }
    const QBPDFTextBlob &first = *m_blobs.first();
    const QBPDFTextBlob &last = *m_blobs.last();
    double top = 0;
    double bottom = 0;
    for (const auto &blob : std::as_const(m_blobs)) {
        top = std::max(top, blob->height());
        bottom = std::min(bottom, blob->descent());
    }
    double x = first.location().x();
    double right = last.maxX();
    if (holdsLeftwardText(m_blobs)) {
        for (const auto &blob : std::as_const(m_blobs)) {
            x = std::min(x, blob->location().x());
            right = std::max(right, blob->maxX());
        }
    }
    m_bounds = QRectF(x, first.location().y() + bottom, right - x, top);
    m_boundsComputed = true;
}

bool QBPDFBaseline::hitTest(QPointF point)
{
    return rectContains(bounds(), point);
}

bool QBPDFBaseline::hitTest(QPointF point, double tolerance)
{
    return rectContains(bounds().adjusted(-tolerance, -tolerance, tolerance, tolerance), point);
}

QBPDFBaseline::Blobs QBPDFBaseline::blobsWithinRects(const QList<QRectF> &rects) const
{
    Blobs found;
    for (const QRectF &rect : rects) {
        for (const auto &blob : m_blobs) {
            if (qbpdf::rectsMeet(blobRect(*blob), rect))
                found.append(blob);
        }
    }
    return found;
}

qsizetype QBPDFBaseline::charPositionForPoint(QPointF point) const
{
    const ReadingFrame frame(m_blobs);
    const double along = frame.along(point);
    auto blob = std::find_if(m_blobs.crbegin(), m_blobs.crend(),
                             [&](const auto &candidate) { return frame.startOf(*candidate) < along; });
    if (frame.runsLeftToRight() && holdsLeftwardText(m_blobs)) {
        // Mirrored text among text read from the left: the blob holding the point measures it,
        // along its own advances.
        const auto holding = std::find_if(m_blobs.crbegin(), m_blobs.crend(), [&](const auto &candidate) {
            return candidate->location().x() < point.x() && point.x() <= candidate->maxX();
        });
        if (holding != m_blobs.crend())
            blob = holding;
        if (blob != m_blobs.crend())
            return positionBefore(**blob, (*blob)->location().x(), (*blob)->alongText(point.x()));
    }
    if (blob == m_blobs.crend())
        return 0;
    return positionBefore(**blob, frame.startOf(**blob), along);
}

qsizetype QBPDFBaseline::charPositionLeftOfX(double x) const
{
    const ReadingFrame frame(m_blobs);
    return positionHolding(m_blobs, frame, frame.along(x));
}

qsizetype QBPDFBaseline::charPositionRightOfX(double x) const
{
    const ReadingFrame frame(m_blobs);
    return positionFrom(m_blobs, frame, frame.along(x));
}

qbpdf::Range QBPDFBaseline::charRangeWithinRect(const QRectF &rect) const
{
    const ReadingFrame frame(m_blobs);
    const auto [start, end] = frame.span(rect);
    const qsizetype last = positionHolding(m_blobs, frame, end);
    const qsizetype first = positionFrom(m_blobs, frame, start);
    if (last == notFound || first == notFound || last < first)
        return {notFound, 0};
    return {first, last - first + 1};
}

std::optional<QBPDFBaseline::Blobs> QBPDFBaseline::blobsFromCharPosition(qsizetype from, qsizetype to) const
{
    const qsizetype end = std::min(to, m_rangeInPageString.end() - 1);
    const auto holding = [&](qsizetype position) {
        return std::find_if(m_blobs.cbegin(), m_blobs.cend(),
                            [&](const auto &blob) { return blob->rangeInPageString().contains(position); });
    };
    const auto first = holding(from);
    const auto last = holding(end);
    if (first == m_blobs.cend() || last == m_blobs.cend() || last < first)
        return std::nullopt;
    return Blobs(first, last + 1);
}

QRectF QBPDFBaseline::rectForRangeInPageString(qbpdf::Range range) const
{
    if (range.length <= 0)
        return QRectF();
    QRectF rect;
    const auto blobs = blobsFromCharPosition(range.location, endOf(range) - 1);
    for (const auto &blob : blobs.value_or(Blobs()))
        rect = unite(rect, rectInBlob(*blob, range));
    return rect;
}

QRectF QBPDFBaseline::rectForClearingRange(qbpdf::Range range)
{
    bounds();
    QRectF rect;
    for (const auto &blob : std::as_const(m_blobs)) {
        const qbpdf::Range common = intersection(blob->rangeInPageString(), range);
        if (common.length > 0)
            rect = unite(rect, rectInBlob(*blob, common));
    }
    return rect;
}

QRectF QBPDFBaseline::rectForClearing()
{
    return rectForClearingRange(m_rangeInPageString);
}

QList<qbpdf::ContentEdit> QBPDFBaseline::contentForClearingRange(qbpdf::Range range,
                                                              const qbpdf::BlobRewrites *rewrites) const
{
    QList<qbpdf::ContentEdit> edits;
    QList<const QBPDFTextBlob *> cleared;
    for (const auto &blob : m_blobs) {
        if (intersection(blob->rangeInPageString(), range).length == 0)
            continue;
        const auto clearing = blob->contentForClearing();
        if (!clearing)
            continue;
        qbpdf::ContentEdit edit{clearing->contentObject, clearing->range, std::nullopt};
        if (rewrites) {
            const auto rewrite = rewrites->constFind(quint64(quintptr(blob.get())));
            if (rewrite != rewrites->cend())
                edit.replacement = *rewrite;
        }
        edits.append(edit);
        cleared.append(blob.get());
    }
    if (rewrites || cleared.isEmpty())
        return edits;
    // Each operator goes whole, so a move stands for all it advanced: the moves and word spaces
    // inside it too, not only the glyphs of the range. Operators shown one after the other
    // without a move between them carry the text position on together, and one move after the
    // last of them stands for them all; a drawing placed anew (the same text drawn again over
    // it for a bold look, another line's text) gets a move of its own.
    QList<qsizetype> order(cleared.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return cleared.at(a)->orderBlobs(*cleared.at(b)) < 0; });
    QRectF area;
    for (qsizetype at = 0; at < order.size(); ++at) {
        const QBPDFTextBlob &blob = *cleared.at(order.at(at));
        area = unite(area, rectInBlob(blob, blob.rangeInPageString()));
        const bool groupEnds = at + 1 == order.size()
            || cleared.at(order.at(at + 1))->gstate().textPlacement() != blob.gstate().textPlacement()
            || edits.at(order.at(at + 1)).contentObject != edits.at(order.at(at)).contentObject;
        if (!groupEnds)
            continue;
        // Glyph widths are positive in text space, so the move standing in for them goes forward
        // along the line whatever the sign of the font size or the mirroring of the matrices.
        const QBPDFGraphicsState &state = blob.gstate();
        const bool down = blob.writesDown();
        const bool upright = qbpdf::TextTurn::turnOf(blob) == qbpdf::TextTurn::Turn::Upright;
        const double scale = qbpdf::GlyphAdvances::scaleOfAdvances(state, down);
        const double textSpaceWidth = (upright ? area.width() : area.height()) / scale;
        edits[order.at(at)].replacement = textMoveOperation(
            qbpdf::WordSpacing::forwardMove(textSpaceWidth * 1000 / std::abs(state.TfontSize()), down));
        area = QRectF();
    }
    return edits;
}

QList<qbpdf::ContentEdit> QBPDFBaseline::contentForClearingRange(qbpdf::Range range) const
{
    return contentForClearingRange(range, nullptr);
}

QList<qbpdf::ContentEdit> QBPDFBaseline::contentForClearing() const
{
    return contentForClearingRange(m_rangeInPageString);
}

QBPDFGap QBPDFBaseline::findFirstGapOfWidth(double width) const
{
    // Neighbours from the left of the page: a line read from the right holds its blobs from the right.
    Blobs fromTheLeft = m_blobs;
    if (ReadingFrame(m_blobs).readsFromTheRight())
        std::reverse(fromTheLeft.begin(), fromTheLeft.end());
    for (qsizetype i = 1; i < fromTheLeft.size(); ++i) {
        const double left = fromTheLeft[i - 1]->maxX();
        const double gap = fromTheLeft[i]->location().x() - left;
        if (gap >= width)
            return {left, gap};
    }
    return QBPDFEmptyGap;
}

QBPDFGap QBPDFBaseline::findGapInGap(QBPDFGap gap, double width)
{
    const double gapEnd = gap.x + gap.width;
    if (maxX() <= gapEnd - width || minX() >= gapEnd)
        return gap;
    const QBPDFGap lineGap = findFirstGapOfWidth(width);
    if (QBPDFIsEmptyGap(lineGap))
        return QBPDFEmptyGap;
    const double start = std::max(gap.x, lineGap.x);
    const double lineGapEnd = lineGap.x + lineGap.width;
    if (start < gapEnd && start < lineGapEnd)
        return {start, std::min(gapEnd - start, lineGapEnd - start)};
    return QBPDFEmptyGap;
}

std::shared_ptr<QBPDFBaseline> QBPDFBaseline::splitBaselineAtBlob(const std::shared_ptr<QBPDFTextBlob> &blob)
{
    const qsizetype index = m_blobs.indexOf(blob);
    if (index < 0)
        return nullptr;
    const qsizetype lineEnd = m_rangeInPageString.end();
    const qsizetype split = std::clamp(firstPositionOf(*blob), m_rangeInPageString.location, lineEnd);
    auto tail = baselineWithBlobs(m_blobs.sliced(index), {split, lineEnd - split});
    m_blobs.resize(index);
    m_rangeInPageString.length = split - m_rangeInPageString.location;
    m_boundsComputed = false;
    m_needsNewline = true;
    return tail;
}

std::shared_ptr<QBPDFBaseline> QBPDFBaseline::splitBaselineAtXPos(double x)
{
    qsizetype splitIndex = m_blobs.size();
    while (splitIndex > 0 && m_blobs[splitIndex - 1]->maxX() >= x)
        --splitIndex;
    if (splitIndex >= m_blobs.size())
        return nullptr;
    return splitBaselineAtBlob(m_blobs[splitIndex]);
}

float QBPDFBaseline::spaceRatioOf(const qbpdf::AttributedString &pageString)
{
    const QString &text = pageString.string();
    return text.isEmpty() ? 0.0f : float(text.count(u' ')) / float(text.size());
}

void QBPDFBaseline::addBaselineBlobsToPageString(qbpdf::AttributedString &pageString,
                                                 const qbpdf::AttributedString &oldPageString, float spaceRatio)
{
    const bool spacesAreRare = spaceRatio < 0.05f;
    const qsizetype start = pageString.length();
    qsizetype count = 0;
    std::shared_ptr<QBPDFTextBlob> previous;
    // The old ranges of the blobs that added text, by where they start, with where their text
    // went: a line drawn twice a glyph at a time repeats blobs further back than the last one.
    QMap<qsizetype, std::pair<qbpdf::Range, qsizetype>> added;
    for (const auto &blob : std::as_const(m_blobs)) {
        const qbpdf::Range oldRange = blob->rangeInPageString();
        auto holder = added.upperBound(oldRange.location);
        const bool repeats = holder != added.begin() && oldRange.location < std::prev(holder)->first.end();
        if (repeats) {
            // Text drawn again over an earlier blob: only what it holds beyond that blob's
            // characters (a line feed) is new.
            const auto &[heldRange, heldAt] = std::prev(holder).value();
            const qsizetype beyond = std::max<qsizetype>(oldRange.end() - heldRange.end(), 0);
            pageString.append(oldPageString, {heldRange.end(), beyond});
            blob->setRangeInPageString({heldAt + oldRange.location - heldRange.location, oldRange.length});
            count += beyond;
            continue;
        }
        const bool spaceBefore = pageString.length() > start && pageString.string().back().isSpace();
        if (spacesAreRare && previous && !spaceBefore) {
            const double gap = blob->location().x() - previous->maxX();
            const double averageAdvance = blob->width() / double(blob->string().size());
            if (gap / averageAdvance > 0.18f) {
                pageString.append(u" "_s);
                ++count;
                lengthenRange(*previous, 1);
            }
        }
        const qsizetype before = pageString.length();
        pageString.append(oldPageString, oldRange);
        const qsizetype taken = pageString.length() - before;
        blob->setRangeInPageString({start + count, taken});
        if (oldRange.length > 0)
            added.insert(oldRange.location, {oldRange, start + count});
        count += taken;
        previous = blob;
    }
    if (m_needsNewline) {
        const qsizetype last = pageString.length() - 1;
        const bool endsInBlank = last >= 0 && (pageString.string().at(last) == u' ' || pageString.string().at(last) == u'\t');
        if (endsInBlank) {
            const qbpdf::TextAttributes attributes = pageString.attributesAt(last);
            pageString.truncate(last);
            pageString.append(u"\n"_s, attributes);
        } else {
            // Also into an empty text, so that the lines still cover the whole page text.
            pageString.append(u"\n"_s);
            if (!m_blobs.isEmpty())
                lengthenRange(*m_blobs.last(), 1);
            ++count;
        }
        m_needsNewline = false;
    }
    m_rangeInPageString = {start, count};
}

QString QBPDFBaseline::description()
{
    const QRectF rect = bounds();
    QStringList blobTexts;
    for (const auto &blob : std::as_const(m_blobs))
        blobTexts.append(blob->description());
    const auto number = [](double value) { return QString::number(value, 'f', 1); };
    return u"QBPDFBaseline <0x%1>: (%2, %3) (%4, %5) %6 blobs:(%7)"_s.arg(
        QString::number(quintptr(this), 16), number(rect.x()), number(rect.y()), number(rect.width()),
        number(rect.height()), rangeText(m_rangeInPageString), blobTexts.join(u", "_s));
}
