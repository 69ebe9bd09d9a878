/*
 * Holds a page's text as blobs, lines and one page text, and answers which character or line lies
 * at a point and what text lies within rectangles. Positions are indices into the page text, taken
 * from the ranges that blobs and lines carry, so the three must be replaced in step. A query walks
 * the lines first, then asks the line it picked, or that line's blobs, for the exact character or
 * piece of text. Methods that work on blobs, lines or page text call one another while holding the
 * lock, so it has to be recursive.
 */
#include "text/PageTextModel.h"

#include "text/AttributedString.h"

#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/text/QBPDFBaseline.h>
#include <QBPDFKit/text/DetectedLink.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

// Farther than any point of a page from any line.
constexpr double noDistance = 999999;

// The index of the line's last character: a range at 10 with length 5 gives 14. An empty range
// would give the position before its start.
qsizetype lastPosition(const QBPDFBaseline &baseline)
{
    const Range range = baseline.rangeInPageString();
    return range.location + range.length - 1;
}

// How far the point is from the line's box: along x to the nearer side (0 above or below the
// box), plus, outside the box's height, the distance to its middle along y.
double distanceToBounds(QPointF point, const QRectF &bounds)
{
    const double minX = qbpdf::minX(bounds);
    const double maxX = qbpdf::maxX(bounds);
    const double dx = point.x() >= minX && point.x() <= maxX
        ? 0
        : std::min(std::abs(point.x() - minX), std::abs(point.x() - maxX));
    // Within the height only the sideways distance counts; outside it the middle is the measure.
    // For a box with x 100 to 200 and y 50 to 60, the point (90, 55) is 10 away and (90, 70) is 10
    // + 15 = 25 away.
    if (point.y() >= qbpdf::minY(bounds) && point.y() <= qbpdf::maxY(bounds))
        return dx;
    return dx + std::abs(point.y() - qbpdf::midY(bounds));
}

double distanceToMiddle(QPointF point, const QRectF &bounds)
{
    return std::abs(point.y() - qbpdf::midY(bounds));
}

// One hanging blob is enough to mark the whole line; charPositionOnHitLine uses this to decide
// whether a second hit may replace the first.
bool hangsBelowBaseline(const QBPDFBaseline &line)
{
    const auto &blobs = line.blobs();
    return std::any_of(blobs.cbegin(), blobs.cend(), [](const auto &blob) { return blob->hangsBelow(); });
}

} // namespace

// Starts with an empty page text instead of null, because string() and memoryBytes() dereference
// the pointer without a check.
PageTextModel::PageTextModel() : m_pageText(std::make_shared<AttributedString>()) {}

PageTextModel::~PageTextModel() = default;

// The list is a snapshot, but its blobs are shared with the model. A caller that relies on their
// ranges staying put holds lock() around the whole use.
QList<std::shared_ptr<QBPDFTextBlob>> PageTextModel::blobs() const
{
    std::lock_guard guard(m_lock);
    return m_blobs;
}

void PageTextModel::setBlobs(const QList<std::shared_ptr<QBPDFTextBlob>> &blobs)
{
    std::lock_guard guard(m_lock);
    m_blobs = blobs;
}

void PageTextModel::addBlob(const std::shared_ptr<QBPDFTextBlob> &blob)
{
    std::lock_guard guard(m_lock);
    m_blobs.append(blob);
}

std::shared_ptr<QBPDFTextBlob> PageTextModel::lastBlob() const
{
    std::lock_guard guard(m_lock);
    return m_blobs.isEmpty() ? nullptr : m_blobs.last();
}

QList<std::shared_ptr<QBPDFBaseline>> PageTextModel::baselines() const
{
    std::lock_guard guard(m_lock);
    return m_baselines;
}

void PageTextModel::setBaselines(const QList<std::shared_ptr<QBPDFBaseline>> &baselines)
{
    std::lock_guard guard(m_lock);
    m_baselines = baselines;
}

std::shared_ptr<AttributedString> PageTextModel::pageText() const
{
    std::lock_guard guard(m_lock);
    return m_pageText;
}

void PageTextModel::setPageText(const std::shared_ptr<AttributedString> &pageText)
{
    std::lock_guard guard(m_lock);
    m_pageText = pageText ? pageText : std::make_shared<AttributedString>();
}

QString PageTextModel::string() const
{
    std::lock_guard guard(m_lock);
    return m_pageText->string();
}

// One lock spans the three assignments, so a reader that takes the lock can't see new lines with
// an old page text. Unlike setPageText, this doesn't replace a null page text, so the caller must
// pass a real one.
void PageTextModel::setModel(const QList<std::shared_ptr<QBPDFTextBlob>> &blobs,
                             const QList<std::shared_ptr<QBPDFBaseline>> &baselines,
                             const std::shared_ptr<AttributedString> &pageText)
{
    std::lock_guard guard(m_lock);
    m_blobs = blobs;
    m_baselines = baselines;
    m_pageText = pageText;
}

void PageTextModel::clear()
{
    std::lock_guard guard(m_lock);
    m_blobs = {};
    clearLinesAndText();
}

void PageTextModel::clearLinesAndText()
{
    std::lock_guard guard(m_lock);
    // Assigned, not cleared: a cleared list keeps its buffer, and a page whose text is taken
    // and let go would hold it for as long as the document is open.
    m_baselines = {};
    // A new object, not an emptied one: whoever still holds the pointer from pageText() keeps the
    // old characters.
    m_pageText = std::make_shared<AttributedString>();
}

void PageTextModel::clearBlobs()
{
    std::lock_guard guard(m_lock);
    m_blobs = {};
}

// An estimate: two bytes per UTF-16 unit plus the bare size of the line objects. Attribute runs
// and the lines' own lists are not counted.
quint64 PageTextModel::memoryBytes() const
{
    std::lock_guard guard(m_lock);
    return quint64(m_pageText->length()) * sizeof(QChar) + quint64(m_baselines.size()) * sizeof(QBPDFBaseline);
}

std::optional<PageTextModel::ColumnReading> PageTextModel::columnReading() const
{
    std::lock_guard guard(m_lock);
    return m_columnReading;
}

void PageTextModel::setColumnReading(const ColumnReading &reading)
{
    std::lock_guard guard(m_lock);
    m_columnReading = reading;
}

// Blobs and page text stay whole, so the remaining lines keep valid ranges, but these may now have
// gaps between them.
void PageTextModel::keepLinesWithin(const QRectF &bounds)
{
    std::lock_guard guard(m_lock);
    m_baselines = baselinesWithinRects({bounds});
}

// Cuts a line so that `run` stands on a line of its own, and returns that new line. Null means
// either that nothing was cut out (no line, an empty run, or its ends not found in order) or that
// the run starts the line, in which case `baseline` itself holds it. Just the first and last blob
// of the run are looked up; the ones between go by position.
std::shared_ptr<QBPDFBaseline> PageTextModel::splitBaseline(const std::shared_ptr<QBPDFBaseline> &baseline,
                                                        const QList<std::shared_ptr<QBPDFTextBlob>> &run)
{
    if (!baseline || run.isEmpty())
        return nullptr;
    std::lock_guard guard(m_lock);
    const auto &blobs = baseline->blobs();
    const qsizetype first = blobs.indexOf(run.first());
    const qsizetype last = blobs.indexOf(run.last());
    if (first < 0 || last < first)
        return nullptr;
    std::shared_ptr<QBPDFBaseline> tail;
    // The tail is cut off before the middle, while the indices still fit the whole line. For blobs
    // A B C D and the run B C, the first cut is at D and the second at B, leaving A, then B C,
    // then D.
    if (last + 1 < blobs.size())
        tail = baseline->splitBaselineAtBlob(blobs[last + 1]);
    std::shared_ptr<QBPDFBaseline> middle;
    if (first > 0)
        middle = baseline->splitBaselineAtBlob(baseline->blobs()[first]);
    // Keeps the list in reading order: the middle goes right after the line, and the tail after
    // the middle, or after the line when there is no middle. A line that is not in the list is
    // split all the same, without an insertion.
    qsizetype position = m_baselines.indexOf(baseline);
    if (position >= 0) {
        if (middle)
            m_baselines.insert(++position, middle);
        if (tail)
            m_baselines.insert(position + 1, tail);
    }
    return middle;
}

// The text follows the order of `rects` first and the order of lines second, as
// baselinesWithinRects gives them.
QString PageTextModel::stringWithinRects(const QList<QRectF> &rects) const
{
    std::lock_guard guard(m_lock);
    QSet<const QBPDFTextBlob *> taken;
    QString text;
    const QString &pageText = m_pageText->string();
    for (const auto &baseline : baselinesWithinRects(rects)) {
        // Words stay apart as the page text has them: a line break between lines, a space
        // between runs that the page text parts; text drawn again over a run adds nothing.
        QString separator = text.isEmpty() ? QString() : u"\n"_s;
        const QBPDFTextBlob *previous = nullptr;
        for (const auto &blob : baseline->blobsWithinRects(rects)) {
            if (taken.contains(blob.get()))
                continue;
            taken.insert(blob.get());
            const Range range = blob->rangeInPageString();
            // A blob drawn again shares the range of the one before it, so it starts before that
            // one's end; a blob with text of its own starts at or after it.
            const bool repeat = previous && range.location < previous->rangeInPageString().end();
            const QString piece = repeat ? QString() : blob->substringWithinRects(rects);
            // The separator is written just before a piece that follows it, so a line that yields
            // nothing leaves no blank line and a pending space at a line's end is dropped.
            if (!piece.isEmpty()) {
                text += separator + piece;
                separator.clear();
            }
            // The blob's range may be longer than its string by characters the page text added.
            // "Hello" at 10 with a range of length 6 has its extra character at 15; if that is a
            // space, the next piece is set apart. A line break still waiting is not replaced by
            // the space.
            const qsizetype after = range.location + blob->string().size();
            if (after < range.end() && after < pageText.size() && pageText.at(after) == u' ' && separator.isEmpty())
                separator = u" "_s;
            previous = blob.get();
        }
    }
    return text.trimmed();
}

// Returns notFound when no line holds the point and then leaves `baseline` untouched; `baseline`
// may be null when the caller needs just the position.
qsizetype PageTextModel::charPositionOnHitLine(QPointF point, std::shared_ptr<QBPDFBaseline> *baseline,
                                           std::optional<double> tolerance) const
{
    std::lock_guard guard(m_lock);
    // The first line that holds the point wins. Text that hangs from a baseline, though, shares
    // it with the upright text shown there and overlaps that text's descent: where such a line
    // holds the point too, the line whose middle is nearer wins.
    std::shared_ptr<QBPDFBaseline> hit;
    for (const auto &line : m_baselines) {
        if (!(tolerance ? line->hitTest(point, *tolerance) : line->hitTest(point)))
            continue;
        if (!hit)
            hit = line;
        else if ((hangsBelowBaseline(*hit) || hangsBelowBaseline(*line))
                 && distanceToMiddle(point, line->bounds()) < distanceToMiddle(point, hit->bounds()))
            hit = line;
    }
    if (!hit)
        return QBPDFTextBlob::notFound;
    if (baseline)
        *baseline = hit;
    return hit->charPositionForPoint(point);
}

// Finds a position even for a point outside the lines, in page coordinates where y grows upwards.
// Without lines the answer is 0, which is also a valid position, so callers can't tell the two
// apart.
qsizetype PageTextModel::closestCharPositionForPoint(QPointF point) const
{
    std::lock_guard guard(m_lock);
    if (m_baselines.isEmpty())
        return 0;
    // Below the top of the last line and not left of it: the end of the text.
    const auto &last = m_baselines.last();
    const QRectF lastBounds = last->bounds();
    if (point.y() < qbpdf::maxY(lastBounds) && point.x() >= qbpdf::minX(lastBounds) && lastPosition(*last) != 0)
        return lastPosition(*last);

    std::shared_ptr<QBPDFBaseline> best;
    double bestDistance = noDistance;
    for (const auto &line : m_baselines) {
        if (line->hitTest(point)) {
            const qsizetype position = line->charPositionForPoint(point);
            // Position 0 from a hit is accepted only when no earlier line has been measured.
            // Otherwise the search stops and the nearest of the earlier lines answers.
            if (position != 0 || !best)
                return position;
            break;
        }
        const double distance = distanceToBounds(point, line->bounds());
        // At equal distances the earlier line stays.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = line;
        }
    }
    if (!best)
        return 0;
    const QRectF bounds = best->bounds();
    if (qbpdf::minX(bounds) >= point.x())
        return best->rangeInPageString().location;
    if (point.x() >= qbpdf::maxX(bounds))
        return lastPosition(*best);
    // A point above the line is moved down to its top edge, so that x picks the character; a point
    // below it gets the line's end. With a box from y 50 to 60, (150, 80) is looked up at (150,
    // 60), and (150, 40) gives the last position.
    if (qbpdf::minY(bounds) <= point.y())
        return best->charPositionForPoint({point.x(), qbpdf::maxY(bounds)});
    return lastPosition(*best);
}

QList<std::shared_ptr<QBPDFBaseline>> PageTextModel::baselinesWithinRects(const QList<QRectF> &rects) const
{
    std::lock_guard guard(m_lock);
    QList<std::shared_ptr<QBPDFBaseline>> found;
    QSet<const QBPDFBaseline *> taken;
    for (const QRectF &rect : rects) {
        for (const auto &line : m_baselines) {
            // A line that meets several rectangles is listed once, at the first of them.
            if (!taken.contains(line.get()) && qbpdf::rectsMeet(line->bounds(), rect)) {
                taken.insert(line.get());
                found.append(line);
            }
        }
    }
    return found;
}

// The ends may come in either order and both are included. With lines over 0 to 9, 10 to 19 and 20
// to 29, from 25 to 5 gives the three lines. There is no result when either end lies on no line.
std::optional<QList<std::shared_ptr<QBPDFBaseline>>> PageTextModel::baselinesFromCharPosition(qsizetype from, qsizetype to) const
{
    const qsizetype low = std::min(from, to);
    const qsizetype high = std::max(from, to);
    if (low == QBPDFTextBlob::notFound)
        return std::nullopt;
    std::lock_guard guard(m_lock);
    const auto holds = [](qsizetype position) {
        return [position](const std::shared_ptr<QBPDFBaseline> &line) {
            return line->rangeInPageString().contains(position);
        };
    };
    const auto first = std::find_if(m_baselines.cbegin(), m_baselines.cend(), holds(low));
    // Starting at the first line found is enough because the lines' ranges ascend. If the first
    // search failed, this one covers nothing and also ends at cend(), so one check serves both.
    const auto last = std::find_if(first, m_baselines.cend(), holds(high));
    if (last == m_baselines.cend())
        return std::nullopt;
    return QList<std::shared_ptr<QBPDFBaseline>>(first, last + 1);
}

QUrl PageTextModel::clickableURLForCharPosition(qsizetype position) const
{
    // The character just after a link still opens it; a later entry wins over an earlier one.
    QUrl found;
    for (const DetectedLink &link : m_clickableURLs) {
        // A link at 10 with length 5 ends at 15, so positions 10 to 15 match.
        if (position < link.range.location || position > link.range.end())
            continue;
        if (link.kind == DetectedLink::Kind::Link)
            found = link.url;
        else if (link.phoneNumber.startsWith(u"tel:"))
            found = QUrl(link.phoneNumber);
        else
            found = QUrl(QStringLiteral("tel:") + link.phoneNumber);
    }
    return found;
}


} // namespace qbpdf
