// Passwords and permissions of the document.
#include "model/document/RZPDFDocument.h"

#include "platform/MainThread.h"

#include <QBPDFKit/document/QBPDFDocument.h>

// Keeps the password that unlocked the document and counts the failed tries, which decide both the
// prompt and when asking ends. Permission queries share one path that narrows the engine's answer
// while the document is signed or locked.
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
    // An empty password is not put to the engine, yet it still uses up a try.
    if (!password.isEmpty() && document && document->unlockWithPassword(password)) {
        // A portfolio's pages are not a page list: its own window shows its files.
        if (!isPortfolio())
            wrapEnginePages();
        // Kept after the unlock because a revert reads the file again with it and a change of
        // security may need it as the old owner password.
        setDocumentPassword(password);
        return PasswordAnswer::Unlocked;
    }
    ++m_passwordTries;
    // The count is raised first: with 3 tries allowed, failures 1 and 2 give TryAgain and failure
    // 3 gives Close.
    return m_passwordTries < kPasswordTriesAllowed ? PasswordAnswer::TryAgain : PasswordAnswer::Close;
}

namespace {

// Valid digital signatures take away the permissions that change content (and so does a lock).
constexpr quint32 kLostBySignatures = QBPDFPermissions::kModifyMask | QBPDFPermissions::kAnnotateMask
                                      | QBPDFPermissions::kFillFormMask | QBPDFPermissions::kAssembleMask;

} // namespace

QBPDFPermissions RZPDFDocument::permitted(QBPDFPermissions (QBPDFDocument::*query)() const) const
{
    const auto document = pdfDocument();
    if (!document)
        return QBPDFPermissions();
    const QBPDFPermissions permissions = (document.get()->*query)();
    // Masks only the answer, not what the engine holds, so the full permissions show again once
    // neither flag is set.
    return m_hasValidDigitalSignatures || m_locked ? permissions.withheld(kLostBySignatures) : permissions;
}

QBPDFPermissions RZPDFDocument::permissions() const
{
    return permitted(&QBPDFDocument::permissions);
}

QBPDFPermissions RZPDFDocument::userPermissions() const
{
    return permitted(&QBPDFDocument::userPermissions);
}

void RZPDFDocument::setPermissions(QBPDFPermissions permissions)
{
    if (const auto document = pdfDocument())
        document->setPermissions(permissions);
}
