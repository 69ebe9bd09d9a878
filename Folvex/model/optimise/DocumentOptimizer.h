#pragma once

#include "model/optimise/ImprintImage.h"
#include "model/optimise/RZPDFOptimizeSettings.h"

#include <QBPDFKit/images/QBPDFImage.h>

#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class Progress;
class QBPDFObjectStream;
class QBPDFPage;
class RZPDFDocument;
class RZPDFImprint;
class RZPDFPage;

// Makes a document smaller in place: page by page it resamples and recompresses the images of
// the page (picture objects and the images of the page content) by colour class, and on request
// strips metadata, page thumbnails and private page data.
//
// The run is a chunked job on the main thread: a timer takes one page object (or the end of a
// page) per step, so the application stays responsive without a nested event loop; the job
// holds the document until it ends. Cancelling the progress stops it before the next page
// object or page; the pages done so far stay changed, the rest untouched, and the document
// stays consistent.
class DocumentOptimizer
{
public:
    using Callback = std::function<void(OptimizationResult)>;

    // Starts a run and returns its progress (one unit per page, cancellable). The run starts
    // once the caller is back in the event loop; `callback` is called exactly once, on the main
    // thread, when it ends. Main thread.
    static std::shared_ptr<Progress> optimize(const std::shared_ptr<RZPDFDocument> &document,
                                              const RZPDFOptimizeSettings &settings, Callback callback);

    // The JPEG quality an image of the class and compression is recompressed at; none for
    // no recompression (lossless, one-bit images, a non-JPEG image kept as it is).
    static std::optional<int> quartzFilter(const RZPDFOptimizeSettings &settings, QBPDFImage::CompressionType currentCompression,
                                           QBPDFImage::ColorType colorType);

    DocumentOptimizer(const DocumentOptimizer &) = delete;
    DocumentOptimizer &operator=(const DocumentOptimizer &) = delete;

private:
    DocumentOptimizer(const std::shared_ptr<RZPDFDocument> &document, const RZPDFOptimizeSettings &settings, Callback callback);

    void step();
    void startPage(RZPDFPage &page);
    void endPage(RZPDFPage &page);
    void finish(OptimizationResult result);
    // One page object; whether it counts as changed.
    bool optimize(RZPDFImprint &imprint);
    // Applies the changes to the object's image: `bitmap` (resampled, or the pixels to
    // recompress; null for neither) encoded at the JPEG quality or losslessly, one-bit images as
    // Group 4. Whether the object counts as changed.
    bool update(RZPDFImprint &imprint, QBPDFImage &image, const ImprintImage::Bitmap &bitmap, std::optional<int> quality,
                QBPDFImage::ColorType colorType);
    // Puts the new image in place of the object's own; whether it did.
    bool replace(RZPDFImprint &imprint, QBPDFImage &image, const QBPDFImage &replacement);
    // The image's pixels, logged when they cannot be had.
    ImprintImage::Bitmap decoded(const QBPDFImage &image, bool storedOnly);
    bool removePageMetadata(QBPDFPage &page);
    // Whether the image was handled in this run already; marks it handled.
    bool handledBefore(const std::shared_ptr<QBPDFObjectStream> &stream);

    std::shared_ptr<RZPDFDocument> m_document;
    const RZPDFOptimizeSettings m_settings;
    Callback m_callback;
    std::shared_ptr<Progress> m_progress;
    // The job keeps itself alive while it runs.
    std::shared_ptr<DocumentOptimizer> m_self;
    QTimer m_timer;
    QList<std::shared_ptr<RZPDFPage>> m_pages;
    qsizetype m_pageIndex = 0;
    std::optional<QList<std::shared_ptr<RZPDFImprint>>> m_objects;
    qsizetype m_objectIndex = 0;
    bool m_changed = false;
    bool m_pageChanged = false;
    // The images already handled, by document and object number: one stream may be drawn by
    // many page objects. Streams of no number are kept here, so that their addresses stay theirs.
    QSet<QString> m_done;
    QList<std::shared_ptr<QBPDFObjectStream>> m_unnumbered;
};
