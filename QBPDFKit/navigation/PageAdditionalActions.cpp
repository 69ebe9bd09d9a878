/*
 * Builds a page's additional actions from the /AA entry of its dictionary and offers this through
 * the PageAnnotationFunctions table, filled during static initialization.
 */
#include "page/PageAnnotations.h"

#include <QBPDFKit/navigation/QBPDFAdditionalActions.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>

namespace qbpdf {

std::shared_ptr<QBPDFAdditionalActions> pageAdditionalActions(const QBPDFPage &page)
{
    const auto dictionary = page.pageDictionary();
    // A page without a dictionary gives null. The entry is passed on unchecked, so
    // initWithDictionary decides what a missing /AA means.
    return dictionary ? QBPDFAdditionalActions::initWithDictionary(dictionary->object(QStringLiteral("AA")), page.document())
                      : nullptr;
}

}

namespace {
[[maybe_unused]] const bool g_installed = [] {
    auto &functions = qbpdf::Installed<qbpdf::PageAnnotationFunctions>::toInstall();
    functions.pageAdditionalActions = &qbpdf::pageAdditionalActions;
    return true;
}();
}
