#pragma once

#include "model/document/DocumentAlert.h"

#include <QString>
#include <optional>

class RZPDFDocument;

// Mailing a document: a copy is written to a private temporary folder of its own (readable by
// the user only), which the desktop's mail program reads later; the folders are removed when
// the application quits. Main thread.
namespace MailCopy {

// A path named after the document ("Untitled.pdf" without a file) in a new private folder of
// its own; none when the temporary folder cannot hold one.
std::optional<QString> temporaryPathFor(const RZPDFDocument &document);
// The document as it stands written to a file named after it in a private temporary folder;
// none when it cannot be written (`error` says why).
std::optional<QString> writeTemporaryCopy(RZPDFDocument &document, DocumentAlert *error = nullptr);
// The subject of the message: the document's file name ("Untitled" without a file).
QString subjectFor(const RZPDFDocument &document);
// The folders made since the start (or the last call) with what they hold: at quit.
void removeTemporaryFolders();

} // namespace MailCopy
