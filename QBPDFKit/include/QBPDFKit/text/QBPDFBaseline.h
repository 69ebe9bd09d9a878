#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/support/Range.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>

namespace qbpdf {
class AttributedString;
class PageTextRebuild;
} // namespace qbpdf
class QBPDFObjectStream;
class QBPDFTextBlob;

// A stretch along a line: from x, width long.
struct QBPDFKIT_EXPORT QBPDFGap
{
    double x = 0;
    double width = 0;
    bool operator==(const QBPDFGap &) const = default;
};
inline constexpr QBPDFGap QBPDFEmptyGap{0, 0};
QBPDFKIT_EXPORT bool QBPDFIsEmptyGap(QBPDFGap gap);

namespace qbpdf {
// One change to a content stream's decoded bytes: the bytes of `range` are removed, or replaced
// by `replacement` when it is set.
struct QBPDFKIT_EXPORT ContentEdit
{
    std::shared_ptr<QBPDFObjectStream> contentObject;
    Range range;
    std::optional<QByteArray> replacement;
};

// Rewrite texts of blobs, keyed by the blob's address (as the page's rewritesDictionary is).
using BlobRewrites = QMap<quint64, QByteArray>;
} // namespace qbpdf

// One line of page text: its blobs in reading order (left to right, from the right for text
// read upside down, along y for turned text) and the characters it covers in the page text,
// its line feed included. Geometry is in page text space (y up).
//
// No lock of its own: the page's lock or its selection lock guards a baseline. The bounds are
// computed on first use, and computing them lays blobs that were drawn at one x end to end and
// drops blobs without text after the first one. A line left without blobs by a split answers
// no bounds (a null rectangle), no blobs and no character positions.
class QBPDFKIT_EXPORT QBPDFBaseline
{
public:
    using Blobs = QList<std::shared_ptr<QBPDFTextBlob>>;

    static std::shared_ptr<QBPDFBaseline> baselineWithBlobs(const Blobs &blobs, qbpdf::Range rangeInPageString);
    QBPDFBaseline(const Blobs &blobs, qbpdf::Range rangeInPageString);

    const Blobs &blobs() const { return m_blobs; }
    void setBlobs(const Blobs &blobs) { m_blobs = blobs; }
    qbpdf::Range rangeInPageString() const { return m_rangeInPageString; }
    void setRangeInPageString(qbpdf::Range range) { m_rangeInPageString = range; }
    bool needsNewline() const { return m_needsNewline; }
    bool isEmpty() const { return m_blobs.isEmpty(); }

    QRectF bounds();
    // Stores the rectangle but leaves it uncomputed: the next bounds() computes it again.
    void setBounds(const QRectF &bounds) { m_bounds = bounds; }
    double minX();
    double maxX();

    // Whether the point lies in the bounds (grown by `tolerance` on every side).
    bool hitTest(QPointF point);
    bool hitTest(QPointF point, double tolerance);

    // For each rectangle in turn, the blobs whose rectangles meet it (a blob may repeat).
    Blobs blobsWithinRects(const QList<QRectF> &rects) const;

    // Character positions from the blobs' advances; only the position along the line counts.
    // Left and right are said of a line read from the left: on a line read upside down they
    // swap (its glyphs run from the right), and on a turned line x stands for the page's y.
    qsizetype charPositionForPoint(QPointF point) const;
    // The glyph holding x, in the last blob whose first glyph ends at or before x.
    qsizetype charPositionLeftOfX(double x) const;
    // The first glyph starting at or after x; QBPDFTextBlob::notFound when there is none.
    qsizetype charPositionRightOfX(double x) const;
    // The characters between the rectangle's edges across the line, from the edge where it
    // starts reading; (notFound, 0) for none.
    qbpdf::Range charRangeWithinRect(const QRectF &rect) const;
    // The blobs from the one holding `from` to the one holding `to` (or the line's last
    // position); none when either is not in this line.
    std::optional<Blobs> blobsFromCharPosition(qsizetype from, qsizetype to) const;

    // The rectangle of the range's characters; a null rectangle for an empty range.
    QRectF rectForRangeInPageString(qbpdf::Range range) const;
    // The rectangle covered by the range's characters (the whole line for rectForClearing).
    QRectF rectForClearingRange(qbpdf::Range range);
    QRectF rectForClearing();

    // Edits that remove the text operations of the blobs sharing characters with the range.
    // With rewrites, an edit of a blob that has a rewrite text replaces the operation by it;
    // without, the last edit leaves a text move as wide as the range, so that the rest of the
    // line keeps its place.
    QList<qbpdf::ContentEdit> contentForClearingRange(qbpdf::Range range, const qbpdf::BlobRewrites *rewrites) const;
    QList<qbpdf::ContentEdit> contentForClearingRange(qbpdf::Range range) const;
    QList<qbpdf::ContentEdit> contentForClearing() const;

    // The first space between neighbouring blobs, from the left of the page, at least `width`
    // wide; QBPDFEmptyGap for none.
    QBPDFGap findFirstGapOfWidth(double width) const;
    // The part of `gap` that stays free of this line's text, given a needed width.
    QBPDFGap findGapInGap(QBPDFGap gap, double width);

    // Moves the blobs from `blob` on to a new baseline with the rest of the range and returns
    // it; this line must then be followed by a line feed when the page text is rebuilt. None
    // when the blob is not in this line.
    std::shared_ptr<QBPDFBaseline> splitBaselineAtBlob(const std::shared_ptr<QBPDFTextBlob> &blob);
    // Splits before the trailing blobs that reach x; none when no blob reaches it.
    std::shared_ptr<QBPDFBaseline> splitBaselineAtXPos(double x);

    QString description();

private:
    // Only the page text rebuild (through qbpdf::PageTextRebuild) writes a line into a page text.
    friend class qbpdf::PageTextRebuild;

    // Appends this line's characters, taken from the old page text at the blobs' current
    // ranges, to a rebuilt page text; a space goes between blobs set apart on a page text
    // that has almost no spaces (`spaceRatio`, the old text's share of spaces, is worked out
    // once for all lines of a rebuild: counting it per line would make a rebuild quadratic).
    // Gives the blobs and the line their new ranges.
    void addBaselineBlobsToPageString(qbpdf::AttributedString &pageString, const qbpdf::AttributedString &oldPageString,
                                      float spaceRatio);
    // The share of spaces (U+0020) in a page text; 0 for an empty one.
    static float spaceRatioOf(const qbpdf::AttributedString &pageString);

    void computeBounds();
    // Blobs drawn at the anchor's x one after another are laid end to end; blobs without text
    // after the first are dropped.
    void layOutBlobsEndToEnd();

    Blobs m_blobs;
    qbpdf::Range m_rangeInPageString;
    QRectF m_bounds;
    bool m_boundsComputed = false;
    bool m_needsNewline = false;
};
