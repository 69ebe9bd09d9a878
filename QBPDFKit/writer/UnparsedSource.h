#pragma once

#include "objects/SourceObject.h"

#include <optional>
#include <vector>

namespace qbpdf {

// The text of the document's object of that number and generation while nobody parsed it (see
// SourceObject::scan), its references appended to `references` when given; none once it was
// parsed, or when its text must be parsed.
std::optional<SourceObject> unparsedSource(QBPDFDocument &document, SourceObject::Identity identity,
                                           std::vector<SourceObject::Identity> *references);

}
