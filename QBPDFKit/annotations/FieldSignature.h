#pragma once

#include <memory>

class QBPDFDigitalSignature;
class QBPDFDocument;
class QBPDFObjectDictionary;

namespace qbpdf {

// The signature model of a signature field's value. The signatures layer sits above the
// annotations, so a signature widget names this and the signatures layer defines it.
std::shared_ptr<QBPDFDigitalSignature> signatureOfFieldValue(const std::shared_ptr<QBPDFObjectDictionary> &value,
                                                             const std::shared_ptr<QBPDFDocument> &document);

}
