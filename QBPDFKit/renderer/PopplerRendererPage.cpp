/*
 * Answers for one page's size and pixels. The size comes from the core page, images from the
 * imager that the document's pages share, and vector drawing from a second page object, made on
 * the first draw and kept for later ones.
 */
#include "renderer/PopplerRendererPage.h"

#include "renderer/PopplerRendererDocument.h"
#include "renderer/SplashPageImager.h"

#include <Page.h>
#include <QPainter>
#include <poppler-form.h>
#include <poppler-qt6.h>

namespace qbpdf {

PopplerRendererPage::PopplerRendererPage(PopplerRendererDocument &document, int index, ::Page &page)
    : m_document(document), m_index(index), m_page(page)
{
}

PopplerRendererPage::~PopplerRendererPage() = default;

QSizeF PopplerRendererPage::size() const
{
    // The crop box is measured before rotation, so a quarter turn swaps its sides: 612 by 792
    // turned by 90 gives 792 by 612.
    const int rotation = m_page.getRotate();
    if (rotation == 90 || rotation == 270)
        return QSizeF(m_page.getCropHeight(), m_page.getCropWidth());
    return QSizeF(m_page.getCropWidth(), m_page.getCropHeight());
}

bool PopplerRendererPage::draw(QPainter &painter)
{
    if (!m_painterPage) {
        // The document tries to load its painter copy once; after a failure each draw returns
        // false here with the painter untouched.
        Poppler::Document *document = m_document.painterDocument();
        m_painterPage = document ? document->page(m_index) : nullptr;
        if (!m_painterPage)
            return false;
        // Form fields are the application's own objects too, and the annotation hint leaves
        // them drawn: they are hidden in this copy before the page draws.
        for (const std::unique_ptr<Poppler::FormField> &field : m_painterPage->formFields())
            field->setVisible(false);
    }
    return m_painterPage->renderToPainter(&painter);
}

QImage PopplerRendererPage::image(double dotsPerInch, const QRect &section, PageText text, PagePaper paper)
{
    return m_document.imager().image(m_index, dotsPerInch, section, text, paper);
}

QImage PopplerRendererPage::placedImage(const QTransform &toPixels, const QSize &pixels)
{
    return m_document.imager().placedImage(m_index, toPixels, pixels);
}

} // namespace qbpdf
