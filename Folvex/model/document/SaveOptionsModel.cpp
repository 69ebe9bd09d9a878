#include "model/document/SaveOptionsModel.h"

#include <QBPDFKit/security/QBPDFEncryptionType.h>

namespace {

constexpr int refusedSaveCode = -3003;

} // namespace

SaveOptionsModel::SaveOptionsModel(const DocumentProtection &protection) : m_protection(protection)
{
    m_setting = protection.scheme;
    const bool hasPassword = protection.documentPassword && !protection.documentPassword->isEmpty();
    m_fieldsUsable = (hasPassword || m_setting != 0) && !protection.userAccessOnly;
    m_password = m_verification = initialPassword();
}

void SaveOptionsModel::setEncryptionTypeSetting(quint32 code)
{
    m_setting = code;
    // Choosing a scheme is what makes the fields usable on a document that had none.
    if (!m_protection.userAccessOnly && !m_protection.ownerPasswordOnly)
        m_fieldsUsable = true;
}

QList<quint32> SaveOptionsModel::visibleSchemes() const
{
    // AES-256 is written in its ISO form (revision 6); the withdrawn revision 5 only stays on
    // offer for a document that has it, so that saving keeps it.
    QList<quint32> schemes{QBPDFEncryptionTypeNone, QBPDFEncryptionTypeRC4_40, QBPDFEncryptionTypeAES128,
                           QBPDFEncryptionTypeAES256Rev6};
    for (const quint32 kept : {QBPDFEncryptionTypeAES256, QBPDFEncryptionTypeRC4_128}) {
        if (m_setting == kept)
            schemes << kept;
    }
    if (m_setting == DocumentProtection::otherScheme)
        schemes << DocumentProtection::otherScheme;
    return schemes;
}

QString SaveOptionsModel::schemeTitle(quint32 code)
{
    switch (code) {
    case QBPDFEncryptionTypeNone: return QStringLiteral("None");
    case QBPDFEncryptionTypeRC4_40: return QStringLiteral("40-bit RC-4");
    case QBPDFEncryptionTypeAES128: return QStringLiteral("AES-128");
    case QBPDFEncryptionTypeAES256: return QStringLiteral("AES-256");
    case QBPDFEncryptionTypeRC4_128: return QStringLiteral("128-bit RC-4");
    case QBPDFEncryptionTypeAES256Rev6: return QStringLiteral("AES-256r6");
    case DocumentProtection::otherScheme: return QStringLiteral("Other");
    default: return {};
    }
}

QString SaveOptionsModel::choiceTitle(quint32 code)
{
    switch (code) {
    case QBPDFEncryptionTypeAES256: return QStringLiteral("AES-256 (revision 5, withdrawn)");
    case QBPDFEncryptionTypeAES256Rev6: return QStringLiteral("AES-256 (PDF 2.0, readers since 2008)");
    default: return schemeTitle(code);
    }
}

QString SaveOptionsModel::encryptionDescription(quint32 code)
{
    switch (code) {
    case QBPDFEncryptionTypeRC4_40: return QStringLiteral("40-bit RC-4");
    case QBPDFEncryptionTypeAES128: return QStringLiteral("128-bit AES: PDF 1.6, readers since 2005");
    case QBPDFEncryptionTypeAES256: return QStringLiteral("256-bit AES, revision 5: few readers open it");
    case QBPDFEncryptionTypeRC4_128: return QStringLiteral("128-bit RC-4");
    case QBPDFEncryptionTypeAES256Rev6: return QStringLiteral("256-bit AES, revision 6: PDF 2.0, readers since 2008");
    default: return {};
    }
}

bool SaveOptionsModel::schemeChoiceEnabled() const
{
    return m_format == SavePlan::Format::pdf && !m_protection.userAccessOnly && !m_protection.ownerPasswordOnly;
}

bool SaveOptionsModel::passwordFieldsEnabled() const
{
    return m_format == SavePlan::Format::pdf && m_fieldsUsable && m_setting != QBPDFEncryptionTypeNone;
}

QString SaveOptionsModel::initialPassword() const
{
    // The fields hold the user's password: an owner's password shown there would become the
    // password that opens the file.
    if (m_fieldsUsable && m_protection.documentPassword && !m_protection.ownerPasswordOnly && !m_protection.ownerPassword)
        return *m_protection.documentPassword;
    return {};
}

void SaveOptionsModel::setPassword(const QString &password)
{
    m_password = password;
    m_passwordEdited = true;
}

void SaveOptionsModel::setVerification(const QString &verification)
{
    m_verification = verification;
    m_passwordEdited = true;
}

bool SaveOptionsModel::passwordVerified() const
{
    return m_password.isEmpty() || m_password == m_verification;
}

bool SaveOptionsModel::encryptionVerificationFails() const
{
    return passwordFieldsEnabled() && !SavePlan::holdsPassword(m_password);
}

bool SaveOptionsModel::schemeChosenWithoutPassword() const
{
    // Keeping the document's own scheme needs no password; a new one does, or the file would
    // be saved without the protection the user chose. The owner keeps the user's password into
    // a new scheme, except from AES-256, whose user password follows from no owner password.
    return passwordFieldsEnabled() && m_password.isEmpty() && m_setting != m_protection.scheme
        && m_setting != DocumentProtection::otherScheme && !keepsUserPassword();
}

bool SaveOptionsModel::keepsUserPassword() const
{
    return m_protection.ownerPassword && m_protection.scheme != QBPDFEncryptionTypeAES256
        && m_protection.scheme != QBPDFEncryptionTypeAES256Rev6;
}

DocumentAlert SaveOptionsModel::passwordMismatch()
{
    return {QStringLiteral("Password Mismatch"),
            QStringLiteral("The Password and Verify fields do not match. Please re-enter them."), {}, refusedSaveCode};
}

DocumentAlert SaveOptionsModel::passwordProblem()
{
    return {QStringLiteral("Password Problem"),
            QStringLiteral("The password has characters other PDF applications cannot interpret. Please choose a "
                           "different password."),
            {}, refusedSaveCode};
}

std::optional<DocumentAlert> SaveOptionsModel::refusal() const
{
    if (!passwordVerified() || schemeChosenWithoutPassword())
        return passwordMismatch();
    if (encryptionVerificationFails())
        return passwordProblem();
    return std::nullopt;
}

std::optional<SavePlan> SaveOptionsModel::plan() const
{
    if (refusal())
        return std::nullopt;
    SavePlan plan;
    plan.format = m_format;
    if (m_format != SavePlan::Format::pdf || m_protection.userAccessOnly || m_setting == DocumentProtection::otherScheme)
        return plan;
    if (m_setting == QBPDFEncryptionTypeNone) {
        if (m_protection.scheme != QBPDFEncryptionTypeNone)
            plan.encryptionType = QBPDFEncryptionTypeNone;
        return plan;
    }
    const bool samePassword = m_password == initialPassword();
    const bool newScheme = m_setting != m_protection.scheme;
    if ((m_password.isEmpty() && !(newScheme && keepsUserPassword()))
        || (!newScheme && samePassword && !m_passwordEdited))
        return plan;
    // The user password as typed; none typed keeps the one the file has, and the owner password
    // with it. A password typed replaces the old one altogether, which may have been the owner's
    // too: the document gets no owner password it did not have, so the old password keeps no rights.
    plan.encryptionType = m_setting;
    plan.userPassword = m_password;
    plan.userPasswordVerification = m_verification;
    if (m_password.isEmpty())
        plan.ownerPassword = m_protection.ownerPassword.value_or(QString());
    plan.permissions = m_protection.userPermissions;
    return plan;
}
