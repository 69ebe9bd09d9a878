/*
 * Fills a shared table of function pointers, through which a form field's value can be turned into
 * a digital signature object.
 */
#include "annotations/FieldSignature.h"

#include <QBPDFKit/signatures/QBPDFDigitalSignature.h>

namespace qbpdf {

std::shared_ptr<QBPDFDigitalSignature> signatureOfFieldValue(const std::shared_ptr<QBPDFObjectDictionary> &value,
                                                             const std::shared_ptr<QBPDFDocument> &document)
{
    return QBPDFDigitalSignature::signatureWithPDFDictionary(value, document);
}

}

namespace {
// Exists for the side effect of its initialiser, which registers the function during static
// initialisation.
[[maybe_unused]] const bool g_installed = [] {
    auto &functions = qbpdf::Installed<qbpdf::FieldSignatureFunctions>::toInstall();
    functions.signatureOfFieldValue = &qbpdf::signatureOfFieldValue;
    return true;
}();
}
