/*
 * Answers what page objects ask of their page and hands on their change reports, by plain calls on
 * the page passed in and with no state of its own.
 */
#include "model/imprints/RZImprintPageLink.h"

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

std::shared_ptr<QBPDFPage> RZImprintPageLink::pdfPage(const RZPDFPage &page)
{
    return page.pdfPage();
}

void RZImprintPageLink::contentChanged(RZPDFPage &page)
{
    // Marked before the change is reported, so whoever reacts to the report finds the mark already
    // set.
    page.markCacheToBeCleared();
    page.pageChanged();
}
