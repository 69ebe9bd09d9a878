#pragma once

#include "platform/PlatformRenderer.h"

namespace Poppler {
class Document;
class Page;
}

namespace qbpdf {

// A page drawn by poppler. Drawing picks the document's render backend (vector drawing through
// QPainter, images through Splash), so the document is used, not owned.
class PopplerRendererPage : public PlatformRendererPage
{
public:
    PopplerRendererPage(Poppler::Document &document, std::unique_ptr<Poppler::Page> page);
    ~PopplerRendererPage() override;

    QSizeF size() const override;
    bool draw(QPainter &painter) override;
    QImage image(double dotsPerInch, const QRect &section) override;

private:
    Poppler::Document &m_document;
    std::unique_ptr<Poppler::Page> m_page;
};

} // namespace qbpdf
