// Passwords and permissions of the document.
#include "model/document/RZPDFDocument.h"

#include "platform/MainThread.h"

#include <QBPDFKit/document/QBPDFDocument.h>

bool RZPDFDocument::isPasswordProtected() const
{
    const auto password = documentPassword();
    return password && !password->isEmpty();
}

std::optional<QString> RZPDFDocument::passwordPrompt() const
{
    if (m_passwordTries == 0)
        return std::nullopt;
    return u"Password Incorrect. Try Again."_s;
}

RZPDFDocument::PasswordAnswer RZPDFDocument::answerPassword(const QString &password)
{
    FOLVEX_ASSERT_MAIN_THREAD();
    const auto document = pdfDocument();
    if (!password.isEmpty() && document && document->unlockWithPassword(password)) {
        // A portfolio's pages are not a page list: its own window shows its files.
        if (!isPortfolio())
            wrapEnginePages();
        setDocumentPassword(password);
        return PasswordAnswer::Unlocked;
    }
    ++m_passwordTries;
    return m_passwordTries < kPasswordTriesAllowed ? PasswordAnswer::TryAgain : PasswordAnswer::Close;
}

bool RZPDFDocument::permitted(bool (QBPDFDocument::*query)() const, bool lostBySignatures) const
{
    const auto document = pdfDocument();
    if (!document)
        return true;
    return (document.get()->*query)() && !(lostBySignatures && m_hasValidDigitalSignatures);
}

void RZPDFDocument::changePermission(void (QBPDFDocument::*setter)(bool), bool allowed)
{
    if (const auto document = pdfDocument())
        (document.get()->*setter)(allowed);
}

// Valid digital signatures take away the permissions that change content.
bool RZPDFDocument::canAssembleDocument() const { return permitted(&QBPDFDocument::canAssembleDocument, true); }
bool RZPDFDocument::canCopy() const { return permitted(&QBPDFDocument::canCopy, false); }
bool RZPDFDocument::canFillForm() const { return permitted(&QBPDFDocument::canFillForm, true); }
bool RZPDFDocument::canModify() const { return permitted(&QBPDFDocument::canModify, true); }
bool RZPDFDocument::canModifyAnnotations() const { return permitted(&QBPDFDocument::canModifyAnnotations, true); }
bool RZPDFDocument::canPrint() const { return permitted(&QBPDFDocument::canPrint, false); }
bool RZPDFDocument::canPrintFullResolution() const { return permitted(&QBPDFDocument::canPrintFullResolution, false); }
bool RZPDFDocument::canExtract() const { return permitted(&QBPDFDocument::canExtract, false); }
bool RZPDFDocument::canUserAssembleDocument() const { return permitted(&QBPDFDocument::canUserAssembleDocument, true); }
bool RZPDFDocument::canUserCopy() const { return permitted(&QBPDFDocument::canUserCopy, false); }
bool RZPDFDocument::canUserFillForm() const { return permitted(&QBPDFDocument::canUserFillForm, true); }
bool RZPDFDocument::canUserModify() const { return permitted(&QBPDFDocument::canUserModify, true); }
bool RZPDFDocument::canUserModifyAnnotations() const { return permitted(&QBPDFDocument::canUserModifyAnnotations, true); }
bool RZPDFDocument::canUserPrint() const { return permitted(&QBPDFDocument::canUserPrint, false); }
bool RZPDFDocument::canUserPrintFullResolution() const { return permitted(&QBPDFDocument::canUserPrintFullResolution, false); }
bool RZPDFDocument::canUserExtract() const { return permitted(&QBPDFDocument::canUserExtract, false); }

void RZPDFDocument::setCanAssembleDocument(bool allowed) { changePermission(&QBPDFDocument::setCanAssembleDocument, allowed); }
void RZPDFDocument::setCanCopy(bool allowed) { changePermission(&QBPDFDocument::setCanCopy, allowed); }
void RZPDFDocument::setCanFillForm(bool allowed) { changePermission(&QBPDFDocument::setCanFillForm, allowed); }
void RZPDFDocument::setCanModify(bool allowed) { changePermission(&QBPDFDocument::setCanModify, allowed); }
void RZPDFDocument::setCanModifyAnnotations(bool allowed) { changePermission(&QBPDFDocument::setCanModifyAnnotations, allowed); }
void RZPDFDocument::setCanPrint(bool allowed) { changePermission(&QBPDFDocument::setCanPrint, allowed); }
void RZPDFDocument::setCanPrintFullResolution(bool allowed) { changePermission(&QBPDFDocument::setCanPrintFullResolution, allowed); }
void RZPDFDocument::setCanExtract(bool allowed) { changePermission(&QBPDFDocument::setCanExtract, allowed); }
