#pragma once

#include "services/scripting/ScriptingError.h"

#include <QStringList>
#include <memory>
#include <optional>

class RZPDFDocument;

// What scripts do to a document: its pages, permissions, owner password, text and saving.
// Every change goes through the document's own page-list, permission and save operations, with
// one undo step on the document's undo stack, and marks the document edited; page-list changes
// also stamp the time that the autosave rule waits after. A refused change answers its error
// and leaves the document as it was. Main thread.
class DocumentScripting
{
public:
    using Outcome = std::optional<ScriptingError>;

    // The four-character codes of the permissions the document allows, in the table's order.
    static QStringList permissionsFromScript(const RZPDFDocument &document);
    // Allows exactly the listed permissions; needs the document opened with its owner password.
    static Outcome setPermissionsFromScript(RZPDFDocument &document, const QStringList &codes);
    // Gives the document a new owner password (AES-256 for a document that was not encrypted);
    // the document is then held by its owner with that password. A password of characters
    // outside Windows-1252 is refused.
    static Outcome setOwnerPasswordFromScript(RZPDFDocument &document, const QString &password);

    // A blank page of the document's creation size at `index` (at most the page count).
    static Outcome insertBlankPage(RZPDFDocument &document, qint64 index);
    // The last page stays: a PDF without pages cannot be written.
    static Outcome removePage(RZPDFDocument &document, qint64 index);
    // Copies of the source's pages at the end, under an outline item named after its file;
    // the source keeps its own pages.
    static Outcome appendPagesFrom(RZPDFDocument &document, const std::shared_ptr<RZPDFDocument> &source);

    // The text of every page in order, joined with nothing between pages.
    static QString plainText(const RZPDFDocument &document);

    // Saves to `path` (the document's own file when empty, else an absolute path in an existing
    // folder, which becomes the document's file): with `password` the file opens with that
    // password, encrypted by the method's code ("PDF)" RC4 40-bit, "PDF(" AES-128, "PDF*"
    // AES-256 as revision 6; AES-128 without a code) and the user's permissions, while the
    // owner's password, where the document is held by its owner, stays the owner's; "PDF^"
    // writes it unencrypted; no password and no code keep the document's own security. New
    // security needs the owner's password where the user's password restricts the document; a
    // password of characters outside Windows-1252 is refused before anything is written.
    static Outcome save(RZPDFDocument &document, const QString &path, const QString &password, const QString &method);
};
