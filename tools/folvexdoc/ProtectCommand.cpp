/*
 * Holds two commands: one saves a document with new encryption, the other prints the encryption
 * scheme and the user permissions of a document. runProtect builds a SavePlan in steps: planOf
 * sets the scheme with the user password or the kept permissions, then the owner password is
 * added, and a preset, if given, changes the permissions last. Checks that need no document run
 * before it is opened. runSecurity only reads, so it takes no options beyond the file.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/DocumentProtection.h"
#include "model/document/PermissionsModel.h"
#include "model/document/RZPDFDocument.h"
#include "model/document/SaveOptionsModel.h"

#include <QBPDFKit/document/QBPDFDocument.h>

namespace {

// The security command prints its permission lines in this order, so reordering the entries
// changes its output.
constexpr std::array kPermissions{
    PermissionsModel::Permission::print,    PermissionsModel::Permission::printHighResolution,
    PermissionsModel::Permission::modify,   PermissionsModel::Permission::modifyPages,
    PermissionsModel::Permission::copy,     PermissionsModel::Permission::fillForms,
    PermissionsModel::Permission::annotate, PermissionsModel::Permission::extract,
};

// The scheme is required: a missing value is empty text, which doesn't read as a number. 5 is not
// among the codes and is refused like 7.
quint32 schemeOption(QStringList &arguments)
{
    bool ok = false;
    const quint32 scheme = DocArgs::takeOption(arguments, QStringLiteral("--scheme")).toUInt(&ok);
    if (!ok || !QList<quint32>{0, 1, 2, 3, 4, 6}.contains(scheme))
        throw DocUsageError{QStringLiteral("--scheme takes 0, 1, 2, 3, 4 or 6")};
    return scheme;
}

// Returns 0 when no preset was asked for, which runProtect takes as leaving the permissions alone.
// Text that is not a number becomes 0 in toInt and so falls below the range that starts at 1.
int presetOption(QStringList &arguments)
{
    const QString text = DocArgs::takeOption(arguments, QStringLiteral("--preset"));
    if (text.isEmpty())
        return 0;
    const int preset = text.toInt();
    if (preset < PermissionsModel::everything || preset > PermissionsModel::custom)
        throw DocUsageError{QStringLiteral("--preset takes 1 to 5")};
    return preset;
}

// Never returns normally; planOf relies on this when it reads the plan after a refusal check.
void refuseWith(const DocumentAlert &alert)
{
    throw DocFailure{alert.message + QStringLiteral(": ") + alert.informativeText};
}

// The save panel's choices for the new password; an owner password alone, as the security
// pane adds one, needs no user password.
SavePlan planOf(const RZPDFDocument &document, quint32 scheme, const QString &password, const QString &verification,
                const QString &owner)
{
    // With a user password, or with no passwords at all, the save panel's model decides. Only an
    // owner password without a user password skips it and builds the plan by hand below.
    SaveOptionsModel options(DocumentProtection::of(document));
    options.setEncryptionTypeSetting(scheme);
    options.setPassword(password);
    options.setVerification(verification);
    if (owner.isEmpty() || !password.isEmpty()) {
        if (const auto refusal = options.refusal())
            refuseWith(*refusal);
        // The plan is read without a test of its own, so the refusal check has to come first.
        return *options.plan();
    }
    SavePlan plan;
    plan.encryptionType = scheme;
    // Taking over the document's user permissions means that adding an owner password alone
    // doesn't change what users may do.
    plan.permissions = DocumentProtection::of(document).userPermissions;
    return plan;
}

int runProtect(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const quint32 scheme = schemeOption(arguments);
    const QStringList verifications = DocArgs::takeOptions(arguments, QStringLiteral("--verify"));
    const QString owner = DocArgs::takeOption(arguments, QStringLiteral("--owner"));
    const int preset = presetOption(arguments);
    DocArgs::expectPositional(arguments, 1);
    if (out.isEmpty())
        throw DocUsageError{QStringLiteral("protect needs -o OUT")};
    if (scheme == 0 && (!owner.isEmpty() || preset != 0))
        throw DocUsageError{QStringLiteral("--owner and --preset need a --scheme other than 0")};
    // The last --password is the new one; those before it open FILE.
    const QString password = answers.passwords.isEmpty() ? QString() : answers.passwords.last();
    // Without --verify the password confirms itself, so a mismatch can only come from a --verify
    // that differs. When several are given, the last one counts, as with --password.
    const QString verification = verifications.isEmpty() ? password : verifications.last();
    // planOf looks only at whether the owner password is empty, so its content has to be checked
    // here.
    if (!SavePlan::holdsPassword(owner))
        refuseWith(SaveOptionsModel::passwordProblem());
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    SavePlan plan = planOf(*opened.document, scheme, password, verification, owner);
    if (!owner.isEmpty())
        plan.ownerPassword = owner;
    if (preset != 0) {
        // The plan may come back without a scheme; the one from the command line then fills in, so
        // that the preset's permissions go along with an encryption type.
        plan.encryptionType = plan.encryptionType.value_or(scheme);
        // The preset is applied to the permissions already in the plan, so this has to come after
        // planOf.
        plan.permissions = PermissionsModel::withPreset(QBPDFPermissions(plan.permissions), preset).bits();
    }
    saveDocument(*opened.document, out, plan);
    return 0;
}

int runSecurity(QStringList arguments, const OpenAnswers &answers)
{
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const QBPDFPermissions permissions = opened.document->userPermissions();
    writeLine(QStringLiteral("scheme %1").arg(DocumentProtection::of(*opened.document).scheme));
    for (const auto permission : kPermissions)
        writeLine(PermissionsModel::nameOf(permission) + u' '
                  + yesNo(PermissionsModel::isAllowed(permissions, permission)));
    writeLine(QStringLiteral("preset %1").arg(PermissionsModel::presetOf(permissions)));
    return 0;
}

const DocCommand protectCommand(
    "protect",
    "protect FILE -o OUT --scheme 0|1|2|3|4|6 [--password P] [--verify V] [--owner O] [--preset 1-5]",
    "the document saved as OUT with the save panel's encryption (the last --password is the new one)", runProtect);
const DocCommand securityCommand("security", "security FILE",
                                 "the encryption scheme code, the eight permissions and the preset they read as",
                                 runSecurity);

} // namespace
