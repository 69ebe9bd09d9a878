#pragma once

#include <QString>

class RZPDFDocument;

// The owner password of a document opened with a user's rights: entering it grants the owner's
// rights (printing, changing, copying as the owner may). The password is never logged or kept
// anywhere but in the document, which needs it to save. Main thread.
namespace OwnerPassword {

// Encrypted and opened without the owner's rights: the owner password would grant more.
bool isNeeded(const RZPDFDocument &document);
// Grants the owner's rights when `password` is the owner password and remembers it for saving;
// false, nothing changed, for any other password (a user password included).
bool enter(RZPDFDocument &document, const QString &password);

} // namespace OwnerPassword
