/*
 * Rewrites a PDF under another encryption scheme, passwords and permissions. runEncrypt takes the
 * options out of its argument list one by one, which leaves IN and OUT for the positional check,
 * and checks their values before the document is opened. A bad type or permission value therefore
 * throws before anything is read or written.
 */
#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <optional>

namespace {

quint32 encryptionTypeArgument(const QString &text)
{
    bool ok = false;
    const uint code = text.toUInt(&ok);
    const bool known = code == QBPDFEncryptionTypeNone || code == QBPDFEncryptionTypeRC4_40 || code == QBPDFEncryptionTypeAES128
                       || code == QBPDFEncryptionTypeAES256 || code == QBPDFEncryptionTypeRC4_128
                       || code == QBPDFEncryptionTypeAES256Rev6;
    // The ok flag is needed beside the list: toUInt gives 0 for text such as "abc", and 0 is
    // itself an accepted code.
    if (!ok || !known)
        throw ToolUsageError{QStringLiteral("--type must be one of 0, 1, 2, 3, 4, 6")};
    return code;
}

// The P value: decimal (negative values as PDF writes them) or hexadecimal with 0x.
quint32 permissionsArgument(const QString &text)
{
    if (text.isEmpty())
        return QBPDFDocument::kAllPermissions;
    bool ok = false;
    // Base 0 reads the 0x prefix, but also takes a leading 0 as octal: "010" is 8. The 64-bit type
    // holds both the signed and the unsigned 32-bit range, so -4 and 4294967292 both pass and give
    // the same bits.
    const qint64 value = text.toLongLong(&ok, 0);
    if (!ok || value < INT32_MIN || value > UINT32_MAX)
        throw ToolUsageError{QStringLiteral("--permissions must be a 32-bit integer")};
    return quint32(value);
}

// Nullopt means the option was not given, which a plain string could not tell apart from an empty
// one.
std::optional<QString> passwordOption(QStringList &arguments, const QString &name)
{
    if (!arguments.contains(name))
        return std::nullopt;
    return ToolArgs::takeOption(arguments, name);
}

// Saves IN with new passwords and the given scheme as a full rewrite; type 0 removes encryption.
int runEncrypt(const QStringList &given)
{
    QStringList arguments = given;
    const QString typeText = ToolArgs::takeOption(arguments, QStringLiteral("--type"));
    if (typeText.isEmpty())
        throw ToolUsageError{QStringLiteral("--type is required")};
    const quint32 type = encryptionTypeArgument(typeText);
    const std::optional<QString> user = passwordOption(arguments, QStringLiteral("--user"));
    const std::optional<QString> owner = passwordOption(arguments, QStringLiteral("--owner"));
    const quint32 permissions = permissionsArgument(ToolArgs::takeOption(arguments, QStringLiteral("--permissions")));
    ToolArgs::expectPositional(arguments, 2);
    const auto document = openedDocument(arguments.at(0));
    // For type 0 a --user value is ignored and an empty password is passed, not nullopt; the owner
    // password is passed on as given.
    document->setUserPassword(type == QBPDFEncryptionTypeNone ? QString() : user, owner, permissions,
                              type, true);
    writeToolFile(arguments.at(1), document->dataRepresentationForUpdatedDocument());
    return 0;
}

const ToolCommand encryptCommand("encrypt", "encrypt IN OUT --type CODE [--user U] [--owner O] [--permissions BITS]",
                                 runEncrypt);

}
