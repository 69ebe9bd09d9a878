#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/signatures/SigningIdentity.h>
#include <QBPDFKit/signatures/SignedUpdate.h>

#include <QFile>

namespace {

// Signs IN into OUT with the identity of a PKCS#12 file, appending one update.
int runSign(const QStringList &given)
{
    QStringList arguments = given;
    const QString identityPath = ToolArgs::takeOption(arguments, QStringLiteral("--identity"));
    const QString password = ToolArgs::takeOption(arguments, QStringLiteral("--identity-password"));
    const QString field = ToolArgs::takeOption(arguments, QStringLiteral("--field"));
    ToolArgs::expectPositional(arguments, 2);
    if (identityPath.isEmpty())
        throw ToolUsageError{QStringLiteral("sign needs --identity P12")};
    QFile file(identityPath);
    if (!file.open(QIODevice::ReadOnly))
        throw ToolFailure{QStringLiteral("cannot read ") + identityPath};
    QString error;
    const auto identity = qbpdf::SigningIdentity::identityFromPKCS12(file.readAll(), password, &error);
    if (!identity)
        throw ToolFailure{error};
    // The update is appended to the file as it is: its cross-reference chain is all that is read.
    const auto document = documentWithCrossReferences(arguments.at(0));
    const QByteArray signedBytes = qbpdf::SignedUpdate::signDocument(document, *identity, field, &error);
    if (signedBytes.isEmpty())
        throw ToolFailure{error};
    writeToolFile(arguments.at(1), signedBytes);
    return 0;
}

const ToolCommand signCommand("sign", "sign IN OUT --identity P12 --identity-password P [--field NAME]", runSign,
                              ToolCommand::Needs::PdfOnly);

}
