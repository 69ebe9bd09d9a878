#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/signatures/QBPDFDigitalSignature.h>
#include <QBPDFKit/signatures/SignatureFields.h>

#include <QFile>

namespace {

QString verdictOf(const QBPDFDigitalSignature &signature)
{
    if (!signature.validated() || !signature.byteRangeSound())
        return QStringLiteral("invalid");
    return signature.signatureValid() ? QStringLiteral("valid") : QStringLiteral("modified");
}

// Every --anchor CERT (DER or PEM) trusted as a chain anchor.
QList<QByteArray> takeAnchors(QStringList &arguments)
{
    QList<QByteArray> anchors;
    while (arguments.contains(QStringLiteral("--anchor"))) {
        const QString path = ToolArgs::takeOption(arguments, QStringLiteral("--anchor"));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw ToolFailure{QStringLiteral("cannot read anchor ") + path};
        anchors.append(file.readAll());
    }
    return anchors;
}

// One line per signature: FIELD VERDICT COVERAGE, then the report indented. --anchor CERT
// trusts a chain anchor; --online lets revocation data be fetched over http(s).
int runVerify(const QStringList &given)
{
    QStringList arguments = given;
    qbpdf::SignatureValidationSettings settings;
    settings.anchorCertificates = takeAnchors(arguments);
    settings.fetchRevocationOnline = ToolArgs::takeFlag(arguments, QStringLiteral("--online"));
    ToolArgs::expectPositional(arguments, 1);
    const auto document = openedDocument(arguments.first());
    for (const qbpdf::SignatureField &field : qbpdf::signatureFields(document)) {
        if (!field.signature || field.signature->isEmpty())
            continue;
        field.signature->validateWithCallback(nullptr, settings);
        const QBPDFDigitalSignature &signature = *field.signature;
        writeLine(field.name + u' ' + verdictOf(signature) + u' '
                  + (signature.coversWholeDocument() ? QStringLiteral("whole") : QStringLiteral("partial")));
        QStringList report = signature.description().split(u'\n');
        // A run that stopped short reports only that; what stopped it is worth a line too.
        if (!signature.validated())
            report += signature.errorStrings();
        for (const QString &line : report)
            writeLine(QStringLiteral("  ") + line);
    }
    return 0;
}

const ToolCommand verifyCommand("verify", "verify FILE [--anchor CERT]... [--online]", runVerify, ToolCommand::Needs::PdfOnly);

}
