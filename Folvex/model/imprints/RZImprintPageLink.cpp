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
    return page.rotationAngle();
}

void RZImprintPageLink::imprintChanged(RZPDFPage &page, const RZPDFImprint &imprint)
{
    page.releaseCachedImprint(imprint);
    page.pageChanged();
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

void RZImprintPageLink::imprintChanged(RZPDFPage &, const RZPDFImprint &)
{
}
#endif
