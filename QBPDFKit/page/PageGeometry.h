#pragma once

#include <QRectF>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QBPDFObjectDictionary;

namespace qbpdf {

// A page's boxes and rotation, read from its dictionary and its Parent chain on first use and
// cached. The rectangles are read and written whole under the geometry's own lock, since column
// analysis reads them from worker threads; the rotation caches are single atomic words.
class PageGeometry
{
public:
    using Dictionary = std::shared_ptr<QBPDFObjectDictionary>;
    // `dictionary` answers the page dictionary (none for a page without one); `installDefault`
    // gives the page a default media box of its own and answers it. Both live as long as this.
    PageGeometry(std::function<Dictionary()> dictionary, std::function<QRectF()> installDefault)
        : m_dictionary(std::move(dictionary)), m_installDefault(std::move(installDefault))
    {
    }

    QRectF mediaBox();
    void setMediaBox(const QRectF &box);
    bool hasCropBox();
    QRectF cropBox();
    void setCropBox(const QRectF &box);
    QRectF visibleArea();
    QRectF croppedMediaBox();
    QRectF boundsOfCroppedMediaBox();
    QRectF bounds();
    QRectF pageBounds();
    QRectF pageCroppedBounds();

    quint64 rotationAngle();
    bool hasRotationAngle();
    void setRotationAngle(quint64 angle);

    // The caches with their in-band markers (see QBPDFPage::cachedMediaBox).
    QRectF cachedMediaBox() const;
    void setCachedMediaBox(const QRectF &box);
    QRectF cachedCropBox() const;
    void setCachedCropBox(const QRectF &box);
    quint64 cachedRotationAngle() const { return m_cachedRotationAngle; }
    void setCachedRotationAngle(quint64 angle) { m_cachedRotationAngle = angle; }
    bool cachedHasRotationAngle() const { return m_cachedHasRotationAngle; }
    void setCachedHasRotationAngle(bool has) { m_cachedHasRotationAngle = has; }
    // Forgets every cached box and the rotation (a new page dictionary).
    void forget();

private:
    // The rectangle stored under `key` here or in an ancestor; zero when absent.
    QRectF inheritedRect(const QString &key) const;
    QRectF cropOrMediaBox();
    bool isQuarterTurned();

    const std::function<Dictionary()> m_dictionary;
    const std::function<QRectF()> m_installDefault;
    mutable std::mutex m_boxCacheLock;
    QRectF m_cachedMediaBox;
    QRectF m_cachedCropBox;
    std::atomic<quint64> m_cachedRotationAngle{0};
    std::atomic<bool> m_cachedHasRotationAngle{false};
};

} // namespace qbpdf
