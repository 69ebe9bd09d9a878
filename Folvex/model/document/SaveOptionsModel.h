#pragma once

#include "model/document/DocumentAlert.h"
#include "model/document/DocumentProtection.h"
#include "model/document/SavePlan.h"

#include <QList>
#include <QString>
#include <optional>

// The save panel's format and encryption choices, kept consistent with each other and with the
// document's protection: which schemes the pop-up offers, which controls are enabled, whether
// the passwords may be stored, and the plan a confirmed panel hands to the save. Widget-free;
// the accessory's widgets show it. Main thread.
class SaveOptionsModel
{
public:
    explicit SaveOptionsModel(const DocumentProtection &protection = {});

    quint32 encryptionTypeSetting() const { return m_setting; }
    // Takes one of the pop-up's codes (0, 1, 2, 3, 4, 6, 9999).
    void setEncryptionTypeSetting(quint32 code);
    // The pop-up's items in order: 6 always, 3 and 4 only while chosen, 9999 only while
    // chosen.
    QList<quint32> visibleSchemes() const;
    // The scheme's name, as the security pane shows it.
    static QString schemeTitle(quint32 code);
    // The pop-up's item for the scheme: the name and what reads it.
    static QString choiceTitle(quint32 code);
    // The text under the pop-up.
    static QString encryptionDescription(quint32 code);

    void setFormat(SavePlan::Format format) { m_format = format; }
    SavePlan::Format format() const { return m_format; }
    bool schemeChoiceEnabled() const;
    bool passwordFieldsEnabled() const;
    // The text both fields start with.
    QString initialPassword() const;

    void setPassword(const QString &password);
    void setVerification(const QString &verification);
    bool passwordVerified() const;
    bool encryptionVerificationFails() const;
    // Why the panel may not close ("Password Mismatch" before "Password Problem"); none when
    // it may.
    std::optional<DocumentAlert> refusal() const;
    static DocumentAlert passwordMismatch();
    static DocumentAlert passwordProblem();
    // What the save writes once the panel closes: without security when the document keeps
    // its own. None while refused.
    std::optional<SavePlan> plan() const;

private:
    bool schemeChosenWithoutPassword() const;
    // Opened as owner, with a scheme that can hand its user password on to another one.
    bool keepsUserPassword() const;

    DocumentProtection m_protection;
    SavePlan::Format m_format = SavePlan::Format::pdf;
    quint32 m_setting = 0;
    bool m_fieldsUsable = false;
    QString m_password;
    QString m_verification;
    bool m_passwordEdited = false;
};
