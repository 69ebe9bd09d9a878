#include "page/QBPDFPreparePageColumnOperation.h"

#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/NotificationCenter.h>
#include "page/PageHost.h"
#include "platform/PlatformPDFDocument.h"
#include "platform/PlatformPDFPage.h"
#include <QBPDFKit/text/QBPDFBaseline.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>

using namespace Qt::StringLiterals;

namespace {

// The image is half the page size in points.
constexpr double kImageScale = 0.5;
// A page of 14,400 points square gives 7,200 pixels square; an image beyond this many pixels
// cannot be made (a hostile box must not take gigabytes).
constexpr qint64 kMaximumImagePixels = qint64(1) << 26;
// Grey values above this are white, the others black.
constexpr uchar kWhiteThreshold = 216;
constexpr uchar kBlack = 0;
constexpr uchar kWhite = 255;
// The whole image is cut less this many columns on the left and on the right.
constexpr int kSideMargin = 2;
// Regions smaller than this are not cut.
constexpr int kMinimumCutWidth = 27;
constexpr int kMinimumCutHeight = 18;
// Regions narrower than this are not cut along white bands.
constexpr int kMinimumBandCutWidth = 37;
// The fewest blank rows that part two blocks of text.
constexpr int kMinimumBandRows = 4;
// The fewest open rows a gap needs to part two columns.
constexpr int kMinimumGapRows = 19;
// Gaps closer than this to an accepted one (and within its rows) belong to it.
constexpr int kSeparatorNearness = 23;
// Blobs that show only this many spaces or fewer are not drawn: runs of spaces must not close
// a gutter.
constexpr qsizetype kMostUndrawnSpaces = 4;

// Whole pixels of the half size, rounded; 0 for a size that is not finite.
int imageLength(double points)
{
    const double pixels = std::floor(points * kImageScale + 0.5);
    return std::isfinite(pixels) && pixels > 0 && pixels < double(INT_MAX) ? int(pixels) : 0;
}

bool showsOnlyAFewSpaces(const QString &string)
{
    return string.size() <= kMostUndrawnSpaces && std::all_of(string.cbegin(), string.cend(), [](QChar c) { return c == u' '; });
}

}

std::shared_ptr<QBPDFPreparePageColumnOperation> QBPDFPreparePageColumnOperation::initWithPage(const std::shared_ptr<QBPDFPage> &page)
{
    auto operation = std::make_shared<QBPDFPreparePageColumnOperation>();
    // The page is drawn on another thread, from the bytes as they are then.
    if (const auto document = page->pageDocument())
        qbpdf::PageHost::installed().updateDocDataIfOutdated(*document);
    operation->m_page = page;
    operation->m_baselines = page->pageBaselines();
    const QRectF visibleBox = page->croppedMediaBox();
    operation->m_imageSize = QSize(imageLength(visibleBox.width()), imageLength(visibleBox.height()));
    return operation;
}

std::shared_ptr<QBPDFPreparePageColumnOperation> QBPDFPreparePageColumnOperation::initWithImageData(const QByteArray &imageData,
                                                                                                     QSize imageSize)
{
    auto operation = std::make_shared<QBPDFPreparePageColumnOperation>();
    if (imageSize.isValid() && imageData.size() >= qsizetype(imageSize.width()) * imageSize.height()) {
        operation->m_imageSize = imageSize;
        operation->m_imageData = imageData;
    }
    return operation;
}

void QBPDFPreparePageColumnOperation::runWithTimeLimit(std::chrono::milliseconds timeLimit)
{
    auto running = std::async(std::launch::async, [this] { start(); });
    if (running.wait_for(timeLimit) == std::future_status::timeout)
        cancel();
    running.get();
}

void QBPDFPreparePageColumnOperation::start()
{
    if (isCancelled()) {
        setFinished();
        return;
    }
    setExecuting(true);
    if (m_page.lock()) {
        createTextBlocksImageData();
        if (!isCancelled() && !m_imageData.isEmpty()) {
            QList<QRectF> scaled;
            for (const QRect &region : calculateTextSections()) {
                if (isCancelled())
                    break;
                // Back to page text space, grown by a unit on every side.
                scaled.append(QRectF(2.0 * region.x() - 1, 2.0 * region.y() - 1, 2.0 * region.width() + 2,
                                     2.0 * region.height() + 2));
            }
            if (!isCancelled())
                m_scaledSubdivisions = scaled;
        }
    }
    m_imageData.clear();
    setFinished();
}

void QBPDFPreparePageColumnOperation::setExecuting(bool executing)
{
    m_executing = executing;
    qbpdf::NotificationCenter::defaultCenter().post(u"isExecuting"_s, weak_from_this().lock());
}

void QBPDFPreparePageColumnOperation::setFinished()
{
    if (m_executing)
        setExecuting(false);
    m_finished = true;
    qbpdf::NotificationCenter::defaultCenter().post(u"isFinished"_s, weak_from_this().lock());
}

void QBPDFPreparePageColumnOperation::createTextBlocksImageData()
{
    const auto page = m_page.lock();
    const qint64 pixels = qint64(m_imageSize.width()) * m_imageSize.height();
    if (!page || m_imageSize.isEmpty() || pixels > kMaximumImagePixels)
        return;
    QImage bitmap(m_imageSize, QImage::Format_Grayscale8);
    if (bitmap.isNull())
        return;
    bitmap.fill(kWhite);
    {
        QPainter painter(&bitmap);
        drawPage(*page, painter);
        drawTextBlocks(painter);
    }
    if (isCancelled())
        return;
    const int width = m_imageSize.width();
    QByteArray bytes(qsizetype(pixels), Qt::Uninitialized);
    for (int row = 0; row < m_imageSize.height(); ++row) {
        const uchar *line = bitmap.constScanLine(row);
        uchar *out = reinterpret_cast<uchar *>(bytes.data()) + qsizetype(row) * width;
        for (int column = 0; column < width; ++column)
            out[column] = line[column] > kWhiteThreshold ? kWhite : kBlack;
    }
    m_imageData = bytes;
}

void QBPDFPreparePageColumnOperation::drawPage(QBPDFPage &page, QPainter &painter) const
{
    const auto document = page.pageDocument();
    if (!document)
        return;
    qbpdf::PageHost &host = qbpdf::PageHost::installed();
    const quint32 number = page.pageIndex() + 1;
    std::shared_ptr<qbpdf::PlatformPDFPage> rendered = host.pageForDrawing(*document, number);
    const bool fromRenderingCopy = rendered != nullptr;
    if (!fromRenderingCopy) {
        // A document of the current bytes made for this drawing alone.
        if (const QBPDFSharedBytes bytes = host.currentBytes(*document)) {
            if (const auto temporary = qbpdf::PlatformPDFDocument::fromData(*bytes))
                rendered = temporary->page(int(std::min<quint32>(number, INT_MAX)));
        }
    }
    if (!rendered)
        return;
    // The renderer's own image at the half size, laid over the whole bitmap (its size may be
    // rounded otherwise). The text is left out: its blocks are drawn over it anyway.
    const QImage drawn = rendered->image(72.0 * kImageScale, {}, qbpdf::PageText::skipped);
    if (!drawn.isNull())
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(m_imageSize)), drawn);
    if (fromRenderingCopy)
        host.finishedDrawingPage(*document, rendered);
}

void QBPDFPreparePageColumnOperation::drawTextBlocks(QPainter &painter) const
{
    // Page text space has its origin at the lower left, y up; the image's rows go down.
    painter.setTransform(QTransform(kImageScale, 0, 0, -kImageScale, 0, m_imageSize.height()));
    // Partly covered pixels turn grey, and so black: a block narrower than a pixel still shows.
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto &baseline : m_baselines) {
        if (isCancelled())
            return;
        for (const auto &blob : baseline->blobs()) {
            if (isCancelled())
                return;
            if (blob->string().isEmpty() || showsOnlyAFewSpaces(blob->string()))
                continue;
            const QPointF location = blob->location();
            const QRectF block(location.x(), location.y() + blob->descent() * 0.5, blob->widthForDisplay() - 1,
                               blob->height() - 1);
            painter.fillRect(block.normalized(), Qt::black);
        }
    }
}

QList<QRect> QBPDFPreparePageColumnOperation::calculateTextSections()
{
    const int height = m_imageSize.height();
    QList<ColumnSeparator> separators;
    QList<QRect> regions = calculateColumnsInRect(
        QRect(kSideMargin, 0, m_imageSize.width() - 2 * kSideMargin, height), separators);
    if (isCancelled())
        return {};
    for (QRect &region : regions)
        region.moveTop(height - (region.y() + region.height()));
    return regions;
}

QList<QRect> QBPDFPreparePageColumnOperation::calculateColumnsInRect(const QRect &region,
                                                                     QList<ColumnSeparator> &separators)
{
    // Depth first with a list of pending steps instead of recursion: a page of many bands or
    // columns must not run the worker's stack out.
    QList<QRect> found;
    std::vector<Step> pending{{region}};
    while (!pending.empty()) {
        if (isCancelled())
            return {};
        const Step step = pending.back();
        pending.pop_back();
        if (step.keepsWholeWhenEmpty) {
            if (found.size() == step.resultsBefore)
                found.append(step.region);
        } else {
            analyseRegion(step.region, separators, found, pending);
        }
    }
    if (isCancelled())
        return {};
    return found;
}

QBPDFPreparePageColumnOperation::Bounds QBPDFPreparePageColumnOperation::boundsOf(const QRect &region) const
{
    const int width = m_imageSize.width();
    const int height = m_imageSize.height();
    const qint64 top = std::clamp<qint64>(region.y(), 0, height);
    const qint64 bottom = std::clamp<qint64>(qint64(region.y()) + region.height(), 0, height);
    const qint64 left = std::clamp<qint64>(region.x(), 0, width);
    const qint64 right = std::clamp<qint64>(qint64(region.x()) + region.width(), 0, width);
    return {int(top), int(bottom), int(left), int(right)};
}

void QBPDFPreparePageColumnOperation::analyseRegion(const QRect &region, QList<ColumnSeparator> &separators,
                                                    QList<QRect> &found, std::vector<Step> &pending)
{
    const Bounds bounds = boundsOf(region);
    if (region.width() < kMinimumCutWidth || region.height() < kMinimumCutHeight) {
        if (hasBlackPixel(bounds))
            found.append(region);
        return;
    }

    if (bounds.right - bounds.left >= kMinimumBandCutWidth && bounds.rows() > 0) {
        if (const std::optional<Band> band = findBlankBand(bounds)) {
            const int below = band->start + band->length;
            if (region.height() - below > 0)
                pending.push_back({QRect(region.x(), region.y() + below, region.width(), region.height() - below)});
            if (band->start > 0)
                pending.push_back({QRect(region.x(), region.y(), region.width(), band->start)});
            return;
        }
    }
    if (isCancelled() || bounds.right <= bounds.left)
        return;

    const GapSearch search = findOpenGap(bounds, separators);
    if (!search.lastClosedColumn)
        return; // nothing but white
    const Gap gap = search.best;
    if (gap.rows < kMinimumGapRows) {
        found.append(region);
        return;
    }
    // A white margin on the right ends the search on its last column: the gap is then the
    // margin's first column.
    const int column = gap.rows == bounds.rows() && gap.column == bounds.right - 1 ? *search.lastClosedColumn + 1
                                                                                   : gap.column;
    const int gapTop = bounds.top + gap.firstRow;
    const int gapBottom = gapTop + gap.rows;
    const ColumnSeparator separator{column, gapTop, gapBottom};
    if (isNearAcceptedSeparator(separator, separators)) {
        found.append(region);
        return;
    }
    separators.append(separator);
    pending.push_back({region, true, found.size()});
    if (gapBottom != bounds.bottom)
        pending.push_back({QRect(bounds.left, gapBottom, bounds.right - bounds.left, bounds.bottom - gapBottom)});
    pending.push_back({QRect(column + 1, gapTop, bounds.right - column - 1, gap.rows)});
    pending.push_back({QRect(bounds.left, gapTop, column - bounds.left, gap.rows)});
    if (gap.firstRow > 0)
        pending.push_back({QRect(bounds.left, bounds.top, bounds.right - bounds.left, gap.firstRow)});
}

bool QBPDFPreparePageColumnOperation::isBlack(int column, int row) const
{
    if (column < 0 || column >= m_imageSize.width())
        return false;
    return uchar(m_imageData[qsizetype(row) * m_imageSize.width() + column]) == kBlack;
}

bool QBPDFPreparePageColumnOperation::hasBlackPixel(const Bounds &bounds) const
{
    if (bounds.right <= bounds.left)
        return false;
    const uchar *pixels = reinterpret_cast<const uchar *>(m_imageData.constData());
    for (int row = bounds.top; row < bounds.bottom; ++row) {
        if (std::memchr(pixels + qsizetype(row) * m_imageSize.width() + bounds.left, kBlack, size_t(bounds.right - bounds.left)))
            return true;
    }
    return false;
}

std::optional<QBPDFPreparePageColumnOperation::Band> QBPDFPreparePageColumnOperation::findBlankBand(const Bounds &bounds) const
{
    // A blank row is white from the region's left edge to two columns beyond its right one.
    const int lastColumn = std::min(bounds.right + 1, m_imageSize.width() - 1);
    const size_t span = lastColumn >= bounds.left ? size_t(lastColumn - bounds.left + 1) : 0;
    const uchar *pixels = reinterpret_cast<const uchar *>(m_imageData.constData());
    Band longest;
    int run = 0;
    for (int row = bounds.top; row < bounds.bottom; ++row) {
        if (isCancelled())
            return std::nullopt;
        const bool blank = !std::memchr(pixels + qsizetype(row) * m_imageSize.width() + bounds.left, kBlack, span);
        if (blank) {
            ++run;
            if (run > longest.length)
                longest = {row - bounds.top - run + 1, run};
        } else if (longest.length >= kMinimumBandRows) {
            return longest;
        } else {
            run = 0;
        }
    }
    return std::nullopt;
}

QBPDFPreparePageColumnOperation::GapSearch QBPDFPreparePageColumnOperation::findOpenGap(const Bounds &bounds,
                                                                                        const QList<ColumnSeparator> &separators) const
{
    // A pixel is open when it and both its neighbours in the row are white.
    GapSearch search;
    Gap &best = search.best;
    for (int column = bounds.left; column < bounds.right; ++column) {
        if (isCancelled())
            return {};
        const Gap before = best;
        int run = 0;
        for (int row = bounds.top; row < bounds.bottom; ++row) {
            const bool open = !isBlack(column - 1, row) && !isBlack(column, row) && !isBlack(column + 1, row);
            if (open) {
                ++run;
                if (run >= best.rows) // a later column wins a tie
                    best = {run, row - bounds.top - run + 1, column};
            } else {
                run = 0;
                search.lastClosedColumn = column;
                if (best.rows == bounds.rows())
                    return search; // a full-height gap was found before this text
            }
        }
        if (best != before && isNearAcceptedSeparator({best.column, bounds.top + best.firstRow, bounds.top + best.firstRow + best.rows}, separators))
            best = before;
    }
    return search;
}

bool QBPDFPreparePageColumnOperation::isNearAcceptedSeparator(const ColumnSeparator &candidate,
                                                              const QList<ColumnSeparator> &separators)
{
    return std::any_of(separators.cbegin(), separators.cend(), [&](const ColumnSeparator &accepted) {
        return candidate.firstRow >= accepted.firstRow && candidate.endRow <= accepted.endRow
            && std::abs(candidate.column - accepted.column) < kSeparatorNearness;
    });
}
