/*
 * Answers two questions about a list of annotations by testing their runtime class: whether any is
 * a form widget, and which digital signatures its signature widgets hold.
 */
#include "page/PageAnnotations.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetSignature.h>

#include <algorithm>

namespace qbpdf {

bool hasFormWidget(const QList<std::shared_ptr<QBPDFAnnotation>> &annotations)
{
    // The cast also accepts classes derived from the widget class; an empty list gives false.
    return std::any_of(annotations.cbegin(), annotations.cend(), [](const auto &annotation) {
        return std::dynamic_pointer_cast<QBPDFAnnotationWidget>(annotation) != nullptr;
    });
}

QList<std::shared_ptr<QBPDFDigitalSignature>> widgetSignatures(const QList<std::shared_ptr<QBPDFAnnotation>> &annotations)
{
    QList<std::shared_ptr<QBPDFDigitalSignature>> signatures;
    for (const auto &annotation : annotations) {
        const auto widget = std::dynamic_pointer_cast<QBPDFAnnotationWidgetSignature>(annotation);
        // A signature widget that has no signature yet is left out.
        if (widget && widget->digitalSignature())
            signatures.append(widget->digitalSignature());
    }
    return signatures;
}

}

namespace {
[[maybe_unused]] const bool g_installed = [] {
    auto &functions = qbpdf::Installed<qbpdf::PageAnnotationFunctions>::toInstall();
    functions.hasFormWidget = &qbpdf::hasFormWidget;
    functions.widgetSignatures = &qbpdf::widgetSignatures;
    return true;
}();
}
