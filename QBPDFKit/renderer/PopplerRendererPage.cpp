#include "renderer/PopplerRendererPage.h"

#include <QPainter>
#include <poppler-qt6.h>

namespace qbpdf {

PopplerRendererPage::PopplerRendererPage(Poppler::Document &document, std::unique_ptr<Poppler::Page> page)
    : m_document(document), m_page(std::move(page))
{
}

PopplerRendererPage::~PopplerRendererPage() = default;

QSizeF PopplerRendererPage::size() const
{
    return m_page->pageSizeF();
}

bool PopplerRendererPage::draw(QPainter &painter)
{
    m_document.setRenderBackend(Poppler::Document::QPainterBackend);
    return m_page->renderToPainter(&painter);
}

QImage PopplerRendererPage::image(double dotsPerInch, const QRect &section)
{
    m_document.setRenderBackend(Poppler::Document::SplashBackend);
    if (section.isNull())
        return m_page->renderToImage(dotsPerInch, dotsPerInch);
    return m_page->renderToImage(dotsPerInch, dotsPerInch, section.x(), section.y(), section.width(), section.height());
}

} // namespace qbpdf
