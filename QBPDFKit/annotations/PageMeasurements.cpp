/*
 * Reads the page dictionary's VP entry into measurements; a page without a dictionary or without
 * that entry gives null.
 */
#include "page/PageAnnotations.h"

#include <QBPDFKit/annotations/QBPDFMeasurements.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>

namespace qbpdf {

std::shared_ptr<QBPDFMeasurements> pageMeasurements(const QBPDFPage &page)
{
    const auto dictionary = page.pageDictionary();
    const QBPDFObjectPtr viewports = dictionary ? dictionary->object(QStringLiteral("VP")) : nullptr;
    return viewports ? QBPDFMeasurements::measurementsWithViewports(viewports) : nullptr;
}

}
