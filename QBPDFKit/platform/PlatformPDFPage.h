#pragma once

#include "platform/PlatformRenderer.h"

#include <QImage>
#include <QRectF>
#include <memory>

class QPainter;

namespace qbpdf {

class PlatformPDFDocument;

// One page of a PlatformPDFDocument, for drawing. Holding the page holds its document: the page
// stays drawable while another thread drops or replaces the document it came from. Drawing
// is serialised with every other use of the same document; different documents draw in parallel.
class PlatformPDFPage
{
public:
    ~PlatformPDFPage();
    PlatformPDFPage(const PlatformPDFPage &) = delete;
    PlatformPDFPage &operator=(const PlatformPDFPage &) = delete;

    int number() const { return m_number; }
    // The box the page is drawn into, in points, at the origin: its visible area with the
    // page's rotation applied, as the renderer draws it.
    QRectF mediaBox() const { return m_mediaBox; }

    // Draws the page as vector graphics into the painter's current coordinate system, one unit
    // per point, the page's top-left corner at the origin. Annotations are not drawn (the
    // application draws its own). False when the renderer fails.
    bool draw(QPainter &painter) const;
    // The page as an image at `dotsPerInch` on the paper, annotations not drawn; or, when
    // `section` is not null, that part of it (in pixels of the whole image). Null on failure
    // and for images of more than 2^28 pixels.
    QImage image(double dotsPerInch, const QRect &section = {}, PageText text = PageText::drawn,
                 PagePaper paper = PagePaper::white) const;
    // The page through `toPixels` (user space to pixels, y down) into an image of `pixels`
    // without paper, clipped to its crop box: a page drawn at a place of its own in a larger
    // picture, with no resampling. Null on failure and for images of more than 2^28 pixels.
    QImage placedImage(const QTransform &toPixels, const QSize &pixels) const;

    const std::shared_ptr<const PlatformPDFDocument> &document() const { return m_document; }

private:
    friend class PlatformPDFDocument;
    struct Token {};

public:
    PlatformPDFPage(Token, std::shared_ptr<const PlatformPDFDocument> document, int number,
                    std::unique_ptr<PlatformRendererPage> page);

private:
    std::shared_ptr<const PlatformPDFDocument> m_document;
    int m_number;
    std::unique_ptr<PlatformRendererPage> m_page;
    QRectF m_mediaBox;
};

} // namespace qbpdf
