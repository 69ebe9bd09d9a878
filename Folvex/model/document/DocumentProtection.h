#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

class QBPDFDocument;
class RZPDFDocument;

// What the save options and the security pane need to know of a document's protection, read
// once from the document. Plain value.
struct DocumentProtection
{
    static constexpr quint32 otherScheme = 9999;

    // The encryption type code in force: 0 none, 1, 2, 3, 4, 6, or otherScheme.
    quint32 scheme = 0;
    // The password the document was opened or last protected with.
    std::optional<QString> documentPassword;
    // The owner password in force, when the document was opened with it (or given one since):
    // the password the document holds is then not the one its user opens it with, and a save
    // with another scheme keeps both.
    std::optional<QString> ownerPassword;
    // Encrypted, and opened with the user password only: its security is the owner's to change.
    bool userAccessOnly = false;
    // Encrypted with an empty user password (an owner password only).
    bool ownerPasswordOnly = false;
    // The /P bits stored for the user.
    quint32 userPermissions = 0xFFFFFFFC;

    static DocumentProtection of(const RZPDFDocument &document);
    // Encrypted as read, or given passwords since: the next save encrypts it.
    static bool isProtected(const QBPDFDocument &document);
    // The type code of a standard security handler revision (0 without encryption).
    static quint32 schemeOfRevision(int revision);
};
