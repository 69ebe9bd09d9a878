#include "model/imprints/RZImprintPageLink.h"

#if __has_include("model/page/RZPDFPage.h")
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/page/QBPDFPage.h>

std::optional<QRectF> RZImprintPageLink::croppedMediaBox(const RZPDFPage &page)
{
    if (!page.pdfPage())
        return std::nullopt;
    return page.croppedMediaBox();
}

int RZImprintPageLink::rotationAngle(const RZPDFPage &page)
{
    return int(page.rotationAngle());
}

void RZImprintPageLink::imprintChanged(RZPDFPage &page, const std::shared_ptr<RZPDFImprint> &imprint, const QRectF &now,
                                       const QRectF &previous)
{
    page.pageChanged(imprint, now, previous);
}
#else
// Until the page model is in the build, a page has no engine page and hears nothing.
std::optional<QRectF> RZImprintPageLink::croppedMediaBox(const RZPDFPage &)
{
    return std::nullopt;
}

int RZImprintPageLink::rotationAngle(const RZPDFPage &)
{
    return 0;
}

void RZImprintPageLink::imprintChanged(RZPDFPage &, const std::shared_ptr<RZPDFImprint> &, const QRectF &, const QRectF &)
{
}
#endif
