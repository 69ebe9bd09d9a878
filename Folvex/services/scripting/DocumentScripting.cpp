/*
 * Carries out a script's commands on an open document. A command checks its arguments and the
 * caller's rights first, and an empty answer means success. Page commands hand their edit to
 * changePages, which adds the permission check, the undo step and the autosave stamp. Permission
 * commands share one table whose row order links a code, its getter and its setter. Saving
 * collects new security in a SavePlan and writes only when nothing has been refused.
 */
#include "services/scripting/DocumentScripting.h"

#include "model/document/RZPDFDocument.h"
#include "model/document/SavePlan.h"
#include "model/export/PageCopies.h"
#include "model/page/RZPDFPage.h"
#include "model/view/PageArrayChange.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QDir>
#include <QFileInfo>
#include <array>
#include <functional>

namespace {

// Ties a script's code to the getter and setter of the same permission. They are member function
// pointers, so a loop can apply a row to whichever QBPDFPermissions value it holds.
struct PermissionCode
{
    const char *code;
    bool (QBPDFPermissions::*allowed)() const;
    void (QBPDFPermissions::*allow)(bool);
};

// The row number is the permission's index in the lists of states, including those kept by undo
// steps, and the row order is the order in which codes are answered. The size is written out: a
// size larger than the rows would leave null pointers that the loops would call through.
const std::array<PermissionCode, 8> kPermissionCodes{{
    {"PDfd", &QBPDFPermissions::canPrint, &QBPDFPermissions::setCanPrint},
    {"PDfe", &QBPDFPermissions::canPrintFullResolution, &QBPDFPermissions::setCanPrintFullResolution},
    {"PDff", &QBPDFPermissions::canModify, &QBPDFPermissions::setCanModify},
    {"PDfg", &QBPDFPermissions::canAssembleDocument, &QBPDFPermissions::setCanAssembleDocument},
    {"PDfh", &QBPDFPermissions::canCopy, &QBPDFPermissions::setCanCopy},
    {"PDfi", &QBPDFPermissions::canFillForm, &QBPDFPermissions::setCanFillForm},
    {"PDfj", &QBPDFPermissions::canModifyAnnotations, &QBPDFPermissions::setCanModifyAnnotations},
    {"PDfk", &QBPDFPermissions::canExtract, &QBPDFPermissions::setCanExtract},
}};

const QString kNoBlankOwnerPassword = u"Owner password cannot be blank."_s;
const QString kOwnerMustUnlock
    = u"Document has an owner password and so must be unlocked with that before it can be changed."_s;

using PageList = QList<std::shared_ptr<RZPDFPage>>;

// Runs a change of the page list as one undo step and records it as a script's change, which
// autosave waits after.
DocumentScripting::Outcome changePages(RZPDFDocument &document, const QString &actionName,
                                       const std::function<void()> &change)
{
    // The right to change pages is checked here for insert, remove and append alike, before the
    // edit runs, so a refusal leaves neither a changed list nor an undo step.
    if (!document.permissions().canAssembleDocument())
        return ScriptingError::accessError(u"The document's permissions do not allow changing its pages."_s);
    // A copy of the list taken before the change. It holds shared pointers, so a page that the
    // change takes out is still alive when the undo step is registered from it.
    const PageList previous = document.pages();
    change();
    PageArrayChange::registerUndo(document, previous);
    document.undoManager().setActionName(actionName);
    document.autosaveActivity().timeOfLastAppleScriptPagesChange = QDateTime::currentDateTimeUtc();
    return std::nullopt;
}

// One flag for each row of kPermissionCodes, in that order, which is the form setPermissionStates
// takes back.
QList<bool> permissionStates(const RZPDFDocument &document)
{
    const QBPDFPermissions permissions = document.permissions();
    QList<bool> states;
    for (const auto &permission : kPermissionCodes)
        states.append((permissions.*permission.allowed)());
    return states;
}

// Undo calls this same function with the states found on entry. That call registers the states it
// replaces in turn, which is what makes redo work. The list may hold at most one flag for each
// table row, since a longer one would make at() throw.
void setPermissionStates(RZPDFDocument &document, const QList<bool> &states)
{
    const QList<bool> previous = permissionStates(document);
    // The step holds the document weakly, because the document's own undo manager keeps the step
    // and a shared pointer would tie the two in a cycle. Once the document is gone the step does
    // nothing.
    document.undoManager().registerUndo([weak = document.weak_from_this(), previous] {
        if (const auto owner = weak.lock())
            setPermissionStates(*owner, previous);
    });
    document.undoManager().setActionName(u"Change Permissions"_s);
    // Starting from the present user permissions keeps whatever the table has no row for; only the
    // listed flags are overwritten.
    QBPDFPermissions permissions = document.userPermissions();
    for (qsizetype index = 0; index < states.size(); ++index)
        (permissions.*kPermissionCodes.at(index).allow)(states.at(index));
    document.setPermissions(permissions);
    document.setDocumentEdited(true);
}

// A new empty page of the document, made in its own store: copying a template page in would
// walk the whole document to number the copy's objects.
std::shared_ptr<QBPDFPage> blankPage(const std::shared_ptr<QBPDFDocument> &pdfDocument, const QRectF &size,
                                     qint64 index)
{
    // Read before the page is stored and used as its object number, so with a count of 57 the page
    // becomes object 57, generation 0. The dictionary and setObject must be given the same number,
    // or references to the page would not find it.
    const quint32 number = pdfDocument->objectCount();
    QBPDFDictionaryMap entries{
        {u"Type"_s, QBPDFMakeName(u"Page"_s)},
        {u"MediaBox"_s,
         QBPDFMakeArray({QBPDFMakeReal(size.x()), QBPDFMakeReal(size.y()), QBPDFMakeReal(size.width()),
                         QBPDFMakeReal(size.height())})},
        {u"Resources"_s, QBPDFMakeDictionary({})},
    };
    // A page in a PDF points back to its place in the page tree. Without a root object to point
    // to, the entry is left out.
    if (const auto pagesObject = pdfDocument->pagesObject())
        entries.insert(u"Parent"_s, QBPDFMakeReference(pagesObject));
    const auto dictionary = QBPDFMakeDictionaryWithID(entries, pdfDocument->objectHolder(), number, 0);
    pdfDocument->setObject(dictionary, number, 0);
    return QBPDFPage::pageWithDocument(pdfDocument, quint32(index), dictionary);
}

// A PDF keeps its owner password entry in the encryption dictionary, so a document without that
// dictionary has no owner password to ask for.
bool hasOwnerPassword(const QBPDFDocument &pdfDocument)
{
    return pdfDocument.encryptDictionary() != nullptr;
}

ScriptingError unusablePassword()
{
    return ScriptingError::parameterError(u"The password contains characters that cannot be used in a PDF password."_s);
}

// The engine's scheme for a save command's method code; none for an unknown code. "PDF*"
// asks for AES-256, which is written as revision 6 (revision 5 is deprecated).
std::optional<quint32> encryptionTypeForMethod(const QString &method)
{
    // The scheme for a password given without a code. With no password either, save ignores this
    // value and leaves its plan as it was made.
    if (method.isEmpty())
        return QBPDFEncryptionTypeAES128;
    if (method == u"PDF)"_s)
        return QBPDFEncryptionTypeRC4_40;
    if (method == u"PDF("_s)
        return QBPDFEncryptionTypeAES128;
    if (method == u"PDF*"_s)
        return QBPDFEncryptionTypeAES256Rev6;
    // Writing without encryption is a valid choice, distinct from the empty answer below, which
    // means that the code is unknown.
    if (method == u"PDF^"_s)
        return QBPDFEncryptionTypeNone;
    return std::nullopt;
}

// A target the caller named: an absolute path to a file in an existing folder.
std::optional<ScriptingError> checkSavePath(const QString &path)
{
    // A relative path would depend on the working directory of this process, which the script does
    // not control. With an existing folder /tmp, "/tmp/out.pdf" passes whether or not the file
    // exists, while "out.pdf" and "/tmp" itself are refused.
    const QFileInfo target(path);
    if (!QDir::isAbsolutePath(path) || target.isDir() || !target.dir().exists())
        return ScriptingError::parameterError(u"The file to save to must be an absolute path in an existing folder."_s);
    return std::nullopt;
}

} // namespace

QStringList DocumentScripting::permissionsFromScript(const RZPDFDocument &document)
{
    const QBPDFPermissions permissions = document.permissions();
    QStringList codes;
    for (const auto &permission : kPermissionCodes) {
        if ((permissions.*permission.allowed)())
            codes.append(QString::fromLatin1(permission.code));
    }
    return codes;
}

DocumentScripting::Outcome DocumentScripting::setPermissionsFromScript(RZPDFDocument &document,
                                                                       const QStringList &codes)
{
    // All flags start as false, so a permission missing from the list is withdrawn and an empty
    // list withdraws all eight. For "PDfh" and "PDfd", rows 4 and 0 become true; a repeated code
    // just sets its flag again.
    QList<bool> states(kPermissionCodes.size(), false);
    for (const QString &code : codes) {
        const auto found
            = std::find_if(kPermissionCodes.begin(), kPermissionCodes.end(), [&code](const PermissionCode &permission) {
                  return code == QLatin1String(permission.code);
              });
        // One unknown code refuses the whole list. The states are still a local list here, so the
        // codes before it have had no effect.
        if (found == kPermissionCodes.end())
            return ScriptingError::parameterError(u"Unknown permission code \u201c%1\u201d."_s.arg(code));
        // The distance from the table's start is the row number, the index that
        // setPermissionStates expects.
        states[found - kPermissionCodes.begin()] = true;
    }
    const auto pdfDocument = document.pdfDocument();
    if (!pdfDocument || !hasOwnerPassword(*pdfDocument))
        return ScriptingError::accessError(u"Cannot set document permissions on a document without an owner password. "
                                           u"Please add an owner password and try again."_s);
    if (!pdfDocument->isOwner())
        return ScriptingError::accessError(u"Cannot set document permissions until owner password is provided."_s);
    // Reached only with known codes and an owner's access, since the states are applied without
    // further checks.
    setPermissionStates(document, states);
    return std::nullopt;
}

DocumentScripting::Outcome DocumentScripting::setOwnerPasswordFromScript(RZPDFDocument &document,
                                                                         const QString &password)
{
    const auto pdfDocument = document.pdfDocument();
    if (!pdfDocument)
        return ScriptingError::accessError(u"The document has no content to protect."_s);
    const bool encrypted = hasOwnerPassword(*pdfDocument);
    const bool owner = pdfDocument->isOwner();
    // Only an encrypted document can be refused here; a plain one has no owner yet, so its first
    // owner password may be set by whoever has it open.
    if (encrypted && !owner)
        return ScriptingError::accessError(kOwnerMustUnlock);
    if (password.isEmpty())
        return ScriptingError::parameterError(kNoBlankOwnerPassword);
    // Asked before the engine is given the password, so an unusable one leaves the document's
    // security unchanged.
    if (!SavePlan::holdsPassword(password))
        return unusablePassword();
    // An encrypted document keeps its scheme; a plain one gets the strongest.
    const quint32 type = encrypted ? QBPDFEncryptionTypeKeep : QBPDFEncryptionTypeAES256Rev6;
    // The document remembers one password, and isOwner tells whose it is. An owner's goes in as
    // the old owner password and the user password is left empty; otherwise it goes in as the user
    // password and no old owner password is given.
    const auto oldOwnerPassword = owner ? document.documentPassword() : std::nullopt;
    pdfDocument->setUserPassword(owner ? std::nullopt : document.documentPassword(), password,
                                 pdfDocument->userAccessPermissions(), type, true, oldOwnerPassword);
    // The document is now held by its owner, with the new password: the next save keeps it as
    // the owner's, and the owner may change the security again.
    document.setDocumentPassword(password);
    document.setDocumentEdited(true);
    return std::nullopt;
}

DocumentScripting::Outcome DocumentScripting::insertBlankPage(RZPDFDocument &document, qint64 index)
{
    // Counting starts at 0, and the page count itself is allowed because it means after the last
    // page: with 5 pages, 0 to 5 are valid and 5 appends.
    if (index < 0 || index > document.pageCount())
        return ScriptingError::invalidPageIndex();
    const auto pdfDocument = document.pdfDocument();
    if (!pdfDocument)
        return ScriptingError{ScriptingError::kCommandFailed, u"The document has no content to add a page to."_s};
    // The page is built inside the change, so a refusal by changePages leaves no unused page
    // object in the store. Capturing by reference works because changePages runs the function
    // before it returns.
    return changePages(document, u"Insert Blank Page"_s, [&document, &pdfDocument, index] {
        const auto pdfPage = blankPage(pdfDocument, document.defaultPageSizeForCreation(), index);
        document.insertPage(RZPDFPage::pageWith(pdfPage, document.shared_from_this()), index);
    });
}

DocumentScripting::Outcome DocumentScripting::removePage(RZPDFDocument &document, qint64 index)
{
    // Unlike inserting, removing needs an existing page, so with 5 pages the valid indexes are 0
    // to 4.
    if (index < 0 || index >= document.pageCount())
        return ScriptingError::invalidPageIndex();
    if (document.pageCount() == 1)
        return ScriptingError{ScriptingError::kCommandFailed, u"A document must keep at least one page."_s};
    return changePages(document, u"Delete Page"_s, [&document, index] { document.removePageAtIndex(index); });
}

DocumentScripting::Outcome DocumentScripting::appendPagesFrom(RZPDFDocument &document,
                                                              const std::shared_ptr<RZPDFDocument> &source)
{
    // The copy permission protects another document's content. A document appending its own pages
    // is exempt, but still needs the right to change pages that changePages checks.
    if (!source->permissions().canCopy() && source.get() != &document)
        return ScriptingError::accessError(u"The other document's permissions do not allow copying its pages."_s);
    // Taken from the source itself, as pagesFrom may become a temporary copy below. Only the last
    // suffix is dropped, so "report.v2.pdf" gives "report.v2"; a source without a file gives an
    // empty name, passed on as no name.
    const QString fileName = QFileInfo(source->fileURL()).completeBaseName();
    // The document's own pages would be listed twice in its page tree: it appends copies of
    // them, read again as another document's.
    auto pagesFrom = source;
    if (source.get() == &document) {
        QString reason;
        // Made before changePages starts, so a failed copy returns its reason with the page list
        // untouched.
        pagesFrom = PageCopies::documentCopyWithPages(document, document.pages(), std::nullopt, &reason);
        if (!pagesFrom)
            return ScriptingError{ScriptingError::kCommandFailed, reason};
    }
    return changePages(document, u"Add Pages"_s, [&document, &pagesFrom, &fileName] {
        // The copies are gathered in full before one of them is added, and the same list then
        // serves to point each page to its new document.
        PageList copies;
        for (const auto &page : pagesFrom->pages())
            copies.append(page->copy());
        document.addPages(copies, fileName.isEmpty() ? std::nullopt : std::optional(fileName));
        const auto self = document.shared_from_this();
        for (const auto &page : copies)
            page->setDocument(self);
        if (pagesFrom.get() != &document)
            document.addExtraDocument(pagesFrom);
    });
}

QString DocumentScripting::plainText(const RZPDFDocument &document)
{
    QString text;
    for (const auto &page : document.pages()) {
        // A page without an underlying PDF page adds nothing to the text.
        if (const auto pdfPage = page->pdfPage())
            text += pdfPage->pageString();
    }
    return text;
}

// The checks run in order: method, target, rights, password. Each refusal returns before
// writeSafelyToURL, so the target file is not touched by a refused command.
DocumentScripting::Outcome DocumentScripting::save(RZPDFDocument &document, const QString &path,
                                                   const QString &password, const QString &method)
{
    const std::optional<quint32> type = encryptionTypeForMethod(method);
    if (!type)
        return ScriptingError::parameterError(u"Unknown encryption method \u201c%1\u201d."_s.arg(method));
    const QString target = path.isEmpty() ? document.fileURL() : path;
    // A document can have a file and still need a name. Then an empty path is not enough, and only
    // a path given by the script is accepted.
    if (target.isEmpty() || (document.saveNeedsName() && path.isEmpty()))
        return ScriptingError::parameterError(u"The document has no file yet: give the path to save it to."_s);
    if (auto error = checkSavePath(target))
        return error;
    SavePlan plan;
    const bool removesEncryption = *type == QBPDFEncryptionTypeNone;
    // A method that encrypts takes effect only together with a password, while removing encryption
    // needs none. In the remaining cases the plan stays as constructed.
    if (!password.isEmpty() || removesEncryption) {
        const auto pdfDocument = document.pdfDocument();
        // Whoever holds only the user's password may not lift the owner's restrictions.
        if (pdfDocument && hasOwnerPassword(*pdfDocument) && !pdfDocument->isOwner()
            && pdfDocument->accessPermissions() != QBPDFDocument::kAllPermissions)
            return ScriptingError::accessError(kOwnerMustUnlock);
        plan.encryptionType = *type;
        plan.userPassword = removesEncryption ? QString() : password;
        if (pdfDocument && !removesEncryption) {
            // The password given opens the file for its user, with the user's permissions; the
            // owner's password stays the owner's, so the user cannot lift the restrictions.
            plan.permissions = pdfDocument->userAccessPermissions();
            // Only an owner's session knows the owner password. For other sessions
            // documentPassword is not the owner's, so it must not be put in this field.
            if (pdfDocument->isOwner())
                plan.ownerPassword = document.documentPassword().value_or(QString());
        }
        // Tests the finished plan, user and owner password together, while refusing still costs
        // nothing.
        if (plan.encryptionVerificationFails())
            return unusablePassword();
    }
    // Compared as files rather than as text, so two spellings of the path to one existing file
    // still count as saving in place.
    const bool inPlace = QFileInfo(target) == QFileInfo(document.fileURL());
    DocumentAlert alert;
    if (!document.writeSafelyToURL(target, inPlace ? SaveOperation::save : SaveOperation::saveAs, plan, &alert))
        return ScriptingError{ScriptingError::kCommandFailed, alert.oneLine()};
    return std::nullopt;
}
