#pragma once

#include "text/AttributedString.h"

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

namespace qbpdf {

// A PDF value rendered for inspection. Dictionaries list "Type" and "Subtype" first, then their
// keys in order, one entry a line (the document's line end), indented three spaces a level
// (a stream starts the count again); arrays are "[ " elements "]"; a reference is "N G R" in
// blue, linking to "pdfobject:///N/G"; a stream is its dictionary, "stream", its decoded bytes
// in green and "endstream"; other values are their inline form read as Latin-1, a carriage
// return shown as "\r".
AttributedString attributedObject(const QBPDFObjectPtr &object);

} // namespace qbpdf
