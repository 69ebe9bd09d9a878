/*
 * Creates a new signing identity from a name and an optional e-mail address and stores it in a
 * password-protected PKCS#12 file. All arguments are checked first, so a usage error ends the
 * command before an identity is made or a file is written. The certificate's description goes out
 * last, after the file.
 */
#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/signatures/CertificateTexts.h>
#include <QBPDFKit/signatures/SigningIdentity.h>

namespace {

// Makes a self-signed signing identity and writes it as a PKCS#12 file protected by the
// password; prints the certificate's description.
int runIdentity(const QStringList &given)
{
    // The options are taken out of a copy, which leaves only the output path for the positional
    // check.
    QStringList arguments = given;
    const QString name = ToolArgs::takeOption(arguments, QStringLiteral("--name"));
    const QString email = ToolArgs::takeOption(arguments, QStringLiteral("--email"));
    const QString password = ToolArgs::takeOption(arguments, QStringLiteral("--identity-password"));
    ToolArgs::expectPositional(arguments, 1);
    if (password.isEmpty())
        throw ToolUsageError{QStringLiteral("identity needs --identity-password P (not empty)")};
    QString error;
    const auto identity = qbpdf::SigningIdentity::CreateIdentityForNameAndEmail(name, email, &error);
    // A null identity is the sign of failure; its reason is in the error string.
    if (!identity)
        throw ToolFailure{error};
    writeToolFile(arguments.first(), identity->pkcs12Data(password));
    writeLine(qbpdf::DescriptionOfCertificate(identity->certificateData()));
    return 0;
}

const ToolCommand identityCommand("identity", "identity OUT.p12 --name CN [--email E] --identity-password P", runIdentity,
                                  ToolCommand::Needs::PdfOnly);

}
