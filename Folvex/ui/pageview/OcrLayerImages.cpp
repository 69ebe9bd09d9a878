/*
 * Keeps rendered images of pages' recognised text, looked up by page, page generation and scale. A
 * caller tries image() first and calls ensure() when it gets null; ensure() starts a pool job,
 * whose result is stored back on the main thread before `ready` runs. The pending set and the
 * cache together prevent duplicate jobs for one key.
 */
#include "ui/pageview/OcrLayerImages.h"

#include "model/page/RZPDFPage.h"
#include "render/PageImageRequest.h"
#include "render/RZPDFBackgroundPageRenderer.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

OcrLayerImages::OcrLayerImages(RZPDFBackgroundPageRenderer &renderer, QObject *parent)
    : QObject(parent), m_renderer(renderer)
{
}

QString OcrLayerImages::key(const RZPDFPage &page, double scale)
{
    // A changed generation gives a new key, so the outdated image is no longer found and waits for
    // eviction. The scale is written to three decimals, 1.5 as 1.500.
    return QStringLiteral("%1/%2/%3").arg(quintptr(&page)).arg(page.imprintsGeneration()).arg(scale, 0, 'f', 3);
}

const QImage *OcrLayerImages::image(const RZPDFPage &page, double scale) const
{
    const QImage *found = m_images.object(key(page, scale));
    // A null image records that the page has no text, and the caller sees it as nothing to draw.
    return found && !found->isNull() ? found : nullptr;
}

void OcrLayerImages::ensure(const std::shared_ptr<RZPDFPage> &page, double scale, std::function<void()> ready)
{
    const QString wanted = key(*page, scale);
    const auto engine = page->pdfPage();
    if (!engine || m_images.contains(wanted) || m_pending.contains(wanted))
        return;
    if (!engine->containsOCRText()) {
        // Nothing to draw: kept as a null image, so the page is not asked again.
        m_images.insert(wanted, new QImage(), 1);
        return;
    }
    const auto layer = QBPDFDocument::initWithData(engine->pdfDataForOCRLayer());
    const auto layerPage = layer ? layer->pageAtIndex(0) : nullptr;
    if (!layerPage)
        return;
    m_pending.insert(wanted);
    QPointer self(this);
    QThreadPool::globalInstance()->start([self, renderer = &m_renderer, layer, layerPage, scale, wanted, ready] {
        const QImage drawn = renderer->pageImage(PageImageRequest(layerPage, scale));
        // Posting to the application object brings the result to the main thread, where `self` is
        // checked because the owner may have been deleted during the render.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, drawn, wanted, ready] {
            if (!self)
                return;
            self->m_pending.remove(wanted);
            // Cost is counted in KiB like the cache's limit: 800000 bytes cost 781, and a tiny
            // image at least 1.
            self->m_images.insert(wanted, new QImage(drawn), std::max<qsizetype>(drawn.sizeInBytes() / 1024, 1));
            if (ready)
                ready();
        });
    });
}

#include "moc_OcrLayerImages.cpp"
