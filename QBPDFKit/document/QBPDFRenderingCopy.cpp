/*
 * Offers page count, page sizes and drawing from one platform copy of a document. Each page call
 * fetches its page from the copy by number and answers with an empty size, false or a null image
 * when it gets none. The copy itself must not be null, as it is used unchecked.
 */
#include <QBPDFKit/document/QBPDFRenderingCopy.h>

#include "platform/PlatformPDFDocument.h"
#include "platform/PlatformPDFPage.h"
#include "platform/PlatformRenderer.h"

#include <climits>

namespace {

// The renderer takes signed numbers: 4294967295 would turn into -1, so numbers above INT_MAX are
// held at INT_MAX.
int rendererNumber(quint32 number)
{
    return int(std::min<quint32>(number, INT_MAX));
}

} // namespace

QBPDFRenderingCopy::QBPDFRenderingCopy(std::shared_ptr<qbpdf::PlatformPDFDocument> copy, quint64 generation)
    : m_copy(std::move(copy)), m_generation(generation)
{
}

QBPDFRenderingCopy::~QBPDFRenderingCopy() = default;

void QBPDFRenderingCopy::startRenderer()
{
    qbpdf::startPlatformRenderer();
}

int QBPDFRenderingCopy::pageCount() const
{
    return m_copy->pageCount();
}

QSizeF QBPDFRenderingCopy::pageSize(quint32 number) const
{
    const auto page = m_copy->page(rendererNumber(number));
    return page ? page->mediaBox().size() : QSizeF();
}

bool QBPDFRenderingCopy::drawPage(quint32 number, QPainter &painter) const
{
    const auto page = m_copy->page(rendererNumber(number));
    return page && page->draw(painter);
}

QImage QBPDFRenderingCopy::pageImage(quint32 number, double dotsPerInch, const QRect &section, Paper paper) const
{
    const auto page = m_copy->page(rendererNumber(number));
    const auto platformPaper = paper == Paper::white ? qbpdf::PagePaper::white : qbpdf::PagePaper::none;
    return page ? page->image(dotsPerInch, section, qbpdf::PageText::drawn, platformPaper) : QImage();
}

QImage QBPDFRenderingCopy::placedPageImage(quint32 number, const QTransform &toPixels, const QSize &pixels) const
{
    const auto page = m_copy->page(rendererNumber(number));
    return page ? page->placedImage(toPixels, pixels) : QImage();
}
