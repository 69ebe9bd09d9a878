#include "platform/PlatformPDFPage.h"

#include "platform/PlatformPDFDocument.h"
#include "platform/PlatformRenderer.h"

#include <QPainter>

namespace qbpdf {

namespace {

// The renderer aborts the process when it cannot allocate its bitmap, so images beyond this
// many pixels (1 GiB of ARGB) are refused instead; larger views are drawn in tiles or as vectors.
constexpr double maximumImagePixels = double(1 << 28);

} // namespace

PlatformPDFPage::PlatformPDFPage(Token, std::shared_ptr<const PlatformPDFDocument> document, int number,
                                 std::unique_ptr<PlatformRendererPage> page)
    : m_document(std::move(document)), m_number(number), m_page(std::move(page))
{
    std::lock_guard lock(m_document->m_rendererMutex);
    m_mediaBox = QRectF(QPointF(0, 0), m_page->size());
}

PlatformPDFPage::~PlatformPDFPage()
{
    // The renderer's page refers into its document: release it while the document is still
    // held, and not while another thread draws from the same document.
    std::lock_guard lock(m_document->m_rendererMutex);
    m_page.reset();
}

bool PlatformPDFPage::draw(QPainter &painter) const
{
    std::lock_guard lock(m_document->m_rendererMutex);
    return m_page->draw(painter);
}

QImage PlatformPDFPage::image(double dotsPerInch, const QRect &section, PageText text, PagePaper paper) const
{
    const QSizeF pixels = section.isNull() ? m_mediaBox.size() * (dotsPerInch / 72.0) : QSizeF(section.size());
    if (!(dotsPerInch > 0) || pixels.width() * pixels.height() > maximumImagePixels || (!section.isNull() && section.isEmpty()))
        return {};
    std::lock_guard lock(m_document->m_rendererMutex);
    return m_page->image(dotsPerInch, section, text, paper);
}

QImage PlatformPDFPage::placedImage(const QTransform &toPixels, const QSize &pixels) const
{
    if (pixels.isEmpty() || double(pixels.width()) * pixels.height() > maximumImagePixels || !toPixels.isInvertible())
        return {};
    std::lock_guard lock(m_document->m_rendererMutex);
    return m_page->placedImage(toPixels, pixels);
}

} // namespace qbpdf
