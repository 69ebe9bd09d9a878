#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QBPDFBaseline;
class QBPDFPage;
class QPainter;

// Finds the columns of a page. The page's content and its text blocks are drawn into a small
// black-and-white image (half the page size in points), which is cut again and again along
// white bands and tall white gaps; the pieces left over are the column regions, in reading
// order.
//
// An operation is made on the thread that holds the page lock, runs once (start) on a worker
// thread and may be cancelled from any thread: it stops at its next check, made before every
// row, column and blob it looks at (the drawing of the page itself runs to its end), and then
// reports finished without a result. Observers hear of changes of its state under the keys
// "isExecuting" and "isFinished" (NotificationCenter, the operation as sender).
class QBPDFPreparePageColumnOperation : public std::enable_shared_from_this<QBPDFPreparePageColumnOperation>
{
public:
    // An accepted vertical gap: its column and its rows [firstRow, endRow), counted from the top.
    struct ColumnSeparator
    {
        int column = 0;
        int firstRow = 0;
        int endRow = 0;
        bool operator==(const ColumnSeparator &) const = default;
    };

    // An analysis of `page`. Takes a copy of the page's lines and the image size (half its
    // visible box, turned with the page) now: the caller holds the page lock, which the worker
    // could not take while the caller waits for it.
    static std::shared_ptr<QBPDFPreparePageColumnOperation> initWithPage(const std::shared_ptr<QBPDFPage> &page);
    // An analysis of a ready image: one byte per pixel (0 is black), rows from the top,
    // `imageSize` width bytes a row. Its cuts are run by calling calculateTextSections.
    static std::shared_ptr<QBPDFPreparePageColumnOperation> initWithImageData(const QByteArray &imageData,
                                                                               QSize imageSize);

    QBPDFPreparePageColumnOperation() = default;
    QBPDFPreparePageColumnOperation(const QBPDFPreparePageColumnOperation &) = delete;
    QBPDFPreparePageColumnOperation &operator=(const QBPDFPreparePageColumnOperation &) = delete;

    // Runs start on a thread of its own, cancels it once `timeLimit` has passed, and returns
    // when it has stopped. Throws what start throws, and std::system_error when no thread can
    // be made.
    void runWithTimeLimit(std::chrono::milliseconds timeLimit);
    // Draws the image, cuts it and stores the regions, scaled back to page text space, as
    // scaledSubdivisions; finished without regions when cancelled or when the page is gone.
    void start();
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }
    bool isExecuting() const { return m_executing; }
    bool isFinished() const { return m_finished; }

    QSize imageSize() const { return m_imageSize; }
    // The analysis image; empty outside start (unless made with initWithImageData), and after
    // a cancelled drawing.
    QByteArray imageData() const { return m_imageData; }
    // The column regions in page text space, in reading order.
    QList<QRectF> scaledSubdivisions() const { return m_scaledSubdivisions; }

    // Draws the page and, in black, a block for every text blob that shows more than a few
    // spaces into a new grey image, then stores it as imageData with every pixel made black
    // (0) or white (255). Leaves imageData empty when cancelled, or when no image of the size
    // can be made.
    void createTextBlocksImageData();
    // The regions of the whole image (less a margin of 2 pixels left and right), bottom-up
    // (y counted from the bottom row); empty when cancelled.
    QList<QRect> calculateTextSections();
    // The regions within `region` (rows counted from the top), cutting along white bands of at
    // least 4 rows and along open vertical gaps of at least 19 rows that are not near a gap in
    // `separators`; the gaps used are added to `separators`. A region too small to cut comes
    // back whole when it holds a black pixel. Empty when cancelled.
    QList<QRect> calculateColumnsInRect(const QRect &region, QList<ColumnSeparator> &separators);

private:
    // The pixel range a region covers: rows [top, bottom) clipped to the image, columns
    // [left, right).
    struct Bounds
    {
        int top;
        int bottom;
        int left;
        int right;
        int rows() const { return bottom - top; }
    };
    // A white band of rows, relative to the region's top.
    struct Band
    {
        int start = 0;
        int length = 0;
    };
    // The best open run of a column walk: `rows` long from `firstRow` (relative to the top)
    // in `column`; the last column holding a pixel that is not open.
    struct Gap
    {
        int rows = 0;
        int firstRow = 0;
        int column = 0;
        bool operator==(const Gap &) const = default;
    };
    struct GapSearch
    {
        Gap best;
        std::optional<int> lastClosedColumn;
    };
    // One step of the cut: a region to analyse, or a region that comes back whole when the
    // analysis of its parts (pushed after it) found nothing.
    struct Step
    {
        QRect region;
        bool keepsWholeWhenEmpty = false;
        qsizetype resultsBefore = 0;
    };

    Bounds boundsOf(const QRect &region) const;
    // Cuts one region: appends it to `found` or pushes the steps for its parts onto `pending`,
    // last part first.
    void analyseRegion(const QRect &region, QList<ColumnSeparator> &separators, QList<QRect> &found,
                       std::vector<Step> &pending);
    bool isBlack(int column, int row) const;
    bool hasBlackPixel(const Bounds &bounds) const;
    // The first white band of at least 4 rows that has a row that is not blank below it.
    std::optional<Band> findBlankBand(const Bounds &bounds) const;
    GapSearch findOpenGap(const Bounds &bounds, const QList<ColumnSeparator> &separators) const;
    static bool isNearAcceptedSeparator(const ColumnSeparator &candidate, const QList<ColumnSeparator> &separators);

    void drawPage(QBPDFPage &page, QPainter &painter) const;
    void drawTextBlocks(QPainter &painter) const;
    void setExecuting(bool executing);
    void setFinished();

    std::weak_ptr<QBPDFPage> m_page;
    QList<std::shared_ptr<QBPDFBaseline>> m_baselines;
    QSize m_imageSize{0, 0};
    QByteArray m_imageData;
    QList<QRectF> m_scaledSubdivisions;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_executing{false};
    std::atomic<bool> m_finished{false};
};
