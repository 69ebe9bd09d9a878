#pragma once

#include "platform/PlatformRenderer.h"

class Page;
namespace Poppler {
class Page;
}

namespace qbpdf {

class PopplerRendererDocument;

// A page drawn by poppler: images through the document's Splash imager, vector drawing through
// the Qt wrapper's QPainter backend (its page made on the first such drawing). The document is
// used, not owned.
class PopplerRendererPage : public PlatformRendererPage
{
public:
    PopplerRendererPage(PopplerRendererDocument &document, int index, ::Page &page);
    ~PopplerRendererPage() override;

    QSizeF size() const override;
    bool draw(QPainter &painter) override;
    QImage image(double dotsPerInch, const QRect &section, PageText text, PagePaper paper) override;
    QImage placedImage(const QTransform &toPixels, const QSize &pixels) override;

private:
    PopplerRendererDocument &m_document;
    const int m_index;
    ::Page &m_page;
    std::unique_ptr<Poppler::Page> m_painterPage;
};

} // namespace qbpdf
