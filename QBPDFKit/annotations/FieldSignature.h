#pragma once

#include "support/Installed.h"

#include <memory>

class QBPDFDigitalSignature;
class QBPDFDocument;
class QBPDFObjectDictionary;

namespace qbpdf {

// The signatures layer sits above the annotations and installs this function when the library
// loads.
struct FieldSignatureFunctions
{
    // The signature model of a signature field's value.
    std::shared_ptr<QBPDFDigitalSignature> (*signatureOfFieldValue)(const std::shared_ptr<QBPDFObjectDictionary> &value,
                                                                    const std::shared_ptr<QBPDFDocument> &document);
};
inline const FieldSignatureFunctions &fieldSignatureFunctions()
{
    return Installed<FieldSignatureFunctions>::functions();
}

}
