/*
 * Copies a page's annotations, leaving out links whose destination is of the page type, and
 * installs that function in the page layer's function table.
 */
#include "page/PageAnnotations.h"

#include <QBPDFKit/annotations/QBPDFAnnotationLink.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>

namespace qbpdf {

QList<std::shared_ptr<QBPDFImprint>> copiedPageImprints(const QList<std::shared_ptr<QBPDFImprint>> &imprints)
{
    QList<std::shared_ptr<QBPDFImprint>> copies;
    for (const auto &imprint : imprints) {
        const auto link = std::dynamic_pointer_cast<QBPDFAnnotationLink>(imprint);
        // Links without a destination, or with one of another type, are copied like other
        // annotations.
        if (link && link->destination() && link->destination()->type() == QBPDFDestinationTypePage)
            continue;
        copies.append(imprint->copy());
    }
    return copies;
}

}

namespace {
// Exists for its initializer, which installs the function during static initialization.
[[maybe_unused]] const bool g_installed = [] {
    auto &functions = qbpdf::Installed<qbpdf::PageAnnotationFunctions>::toInstall();
    functions.copiedPageImprints = &qbpdf::copiedPageImprints;
    return true;
}();
}
