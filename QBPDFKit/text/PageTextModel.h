#pragma once

#include <QBPDFKit/text/DetectedLink.h>

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace qbpdf {
class AttributedString;
} // namespace qbpdf
class QBPDFBaseline;
class QBPDFTextBlob;

namespace qbpdf {

// A page's text model: the text blobs its content shows, the lines (baselines) they are grouped
// into, the page text built from them, the links found in it, and how far the model is prepared.
// Its lock (recursive) guards blobs, lines and page text; the queries take it themselves. It is
// taken before the page's content and font locks, never after them.
class PageTextModel
{
public:
    PageTextModel();
    ~PageTextModel();

    std::recursive_mutex &lock() const { return m_lock; }
    // Held while the model is prepared for selection.
    std::mutex &prepareForSelectionLock() const { return m_prepareForSelectionLock; }

    QList<std::shared_ptr<QBPDFTextBlob>> blobs() const;
    void setBlobs(const QList<std::shared_ptr<QBPDFTextBlob>> &blobs);
    void addBlob(const std::shared_ptr<QBPDFTextBlob> &blob);
    std::shared_ptr<QBPDFTextBlob> lastBlob() const;
    QList<std::shared_ptr<QBPDFBaseline>> baselines() const;
    void setBaselines(const QList<std::shared_ptr<QBPDFBaseline>> &baselines);
    // The page text itself, not a copy; never null.
    std::shared_ptr<AttributedString> pageText() const;
    // None gives an empty page text.
    void setPageText(const std::shared_ptr<AttributedString> &pageText);
    QString string() const;
    // Sets blobs, lines and page text at once, as a page read in reading order has them.
    void setModel(const QList<std::shared_ptr<QBPDFTextBlob>> &blobs,
                  const QList<std::shared_ptr<QBPDFBaseline>> &baselines,
                  const std::shared_ptr<AttributedString> &pageText);
    // Drops blobs, lines and page text.
    void clear();
    // Drops the lines (and the page text) but keeps nothing else.
    void clearLinesAndText();
    // Drops the blobs only, for a new parse.
    void clearBlobs();

    bool preparedForSearch() const { return m_preparedForSearch; }
    void setPreparedForSearch(bool done) { m_preparedForSearch = done; }
    bool preparedForSelection() const { return m_preparedForSelection; }
    void setPreparedForSelection(bool done) { m_preparedForSelection = done; }
    const QList<DetectedLink> &clickableURLs() const { return m_clickableURLs; }
    void setClickableURLs(const QList<DetectedLink> &links) { m_clickableURLs = links; }

    // The memory the model holds beyond its blobs: the page text and the lines.
    quint64 memoryBytes() const;

    // The outcome of the page's last column analysis: a key of the lines it grouped and the
    // regions it found (none when it gave up). Kept when the model is cleared: the same content
    // read again is grouped as before.
    struct ColumnReading
    {
        size_t linesKey = 0;
        QList<QRectF> regions;
    };
    std::optional<ColumnReading> columnReading() const;
    void setColumnReading(const ColumnReading &reading);

    // See QBPDFPage for these.
    std::shared_ptr<QBPDFBaseline> splitBaseline(const std::shared_ptr<QBPDFBaseline> &baseline,
                                                 const QList<std::shared_ptr<QBPDFTextBlob>> &run);
    QString stringWithinRects(const QList<QRectF> &rects) const;
    qsizetype charPositionOnHitLine(QPointF point, std::shared_ptr<QBPDFBaseline> *baseline,
                                    std::optional<double> tolerance) const;
    qsizetype closestCharPositionForPoint(QPointF point) const;
    QList<std::shared_ptr<QBPDFBaseline>> baselinesWithinRects(const QList<QRectF> &rects) const;
    std::optional<QList<std::shared_ptr<QBPDFBaseline>>> baselinesFromCharPosition(qsizetype from, qsizetype to) const;
    QUrl clickableURLForCharPosition(qsizetype position) const;
    // Keeps only the lines that meet `bounds`.
    void keepLinesWithin(const QRectF &bounds);

private:
    mutable std::recursive_mutex m_lock;
    mutable std::mutex m_prepareForSelectionLock;
    QList<std::shared_ptr<QBPDFTextBlob>> m_blobs;
    QList<std::shared_ptr<QBPDFBaseline>> m_baselines;
    std::shared_ptr<AttributedString> m_pageText;
    // Read without the lock by preparations that another thread's eviction may undo.
    std::atomic<bool> m_preparedForSelection = false;
    std::atomic<bool> m_preparedForSearch = false;
    QList<DetectedLink> m_clickableURLs;
    std::optional<ColumnReading> m_columnReading;
};

} // namespace qbpdf
