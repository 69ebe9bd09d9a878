#pragma once

namespace qbpdf {

// What a save wrote: a rewrite, or an update appended to the document's bytes made from the
// document's objects or from another reading of its file.
enum class SavedBytes { rewrite, updateFromDocument, updateFromFile };

} // namespace qbpdf
