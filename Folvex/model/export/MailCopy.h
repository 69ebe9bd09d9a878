#pragma once

#include "model/document/DocumentAlert.h"

#include <QString>
#include <QStringList>
#include <optional>

class RZPDFDocument;

// Mailing a document: a copy is written to a private temporary folder of its own and handed to
// the desktop's mail program through xdg-email as an attachment, with an argument list (no
// shell ever reads the path). The folder stays, since the mail program reads the file later.
// Main thread.
namespace MailCopy {

struct Launch
{
    QString program;
    QStringList arguments;
};

// The program and arguments that open a new message with the file attached.
Launch mailFileLaunch(const QString &path);
// Starts the mail program on the file; false, with one log line, when it cannot be started.
bool mailFile(const QString &path);
// A path named after the document ("Untitled.pdf" without a file) in a new private folder
// (readable by the user only) of its own; none when the temporary folder cannot hold one.
std::optional<QString> temporaryPathFor(const RZPDFDocument &document);
// The document as it stands written to a file named after it in a private temporary folder;
// none when it cannot be written (`error` says why).
std::optional<QString> writeTemporaryCopy(RZPDFDocument &document, DocumentAlert *error = nullptr);
// writeTemporaryCopy, then mailFile.
bool mailDocument(RZPDFDocument &document, DocumentAlert *error = nullptr);

} // namespace MailCopy
