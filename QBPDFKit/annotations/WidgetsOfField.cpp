/*
 * Finds the widgets that belong to a form field by searching each widget's field chain, and
 * installs that lookup in a shared function table during static initialisation.
 */
#include "document/DocumentForms.h"

#include "annotations/FieldChain.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

namespace qbpdf {

QList<std::shared_ptr<QBPDFAnnotation>> widgetsOfField(const QList<std::shared_ptr<QBPDFAnnotation>> &widgets,
                                                       const std::shared_ptr<QBPDFObjectDictionary> &field)
{
    QList<std::shared_ptr<QBPDFAnnotation>> matching;
    for (const auto &widget : widgets) {
        for (const auto &dictionary : fieldChain(widget->annotDict())) {
            // A field whose object number is 0 matches by pointer alone; `field` must not be null.
            if (dictionary == field || (field->objectNumber() != 0 && dictionary->isEqual(field))) {
                matching.append(widget);
                // Without this a widget could be listed twice.
                break;
            }
        }
    }
    return matching;
}

}

namespace {
[[maybe_unused]] const bool g_installed = [] {
    auto &functions = qbpdf::Installed<qbpdf::DocumentFormFunctions>::toInstall();
    functions.widgetsOfField = &qbpdf::widgetsOfField;
    return true;
}();
}
