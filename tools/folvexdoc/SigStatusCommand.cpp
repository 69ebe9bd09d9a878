/*
 * Validates a document's signatures, with certificates from the command line as the trusted ones,
 * and prints the resulting badge. The certificates are read first and passed to the validation
 * with the document's bytes and password. A SignatureSummary made from the result supplies the
 * indicator colour, the icon and the title of each signature's line. If the summary is not to be
 * shown, the indicator line is the only output.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/forms/SignatureSummary.h"
#include "services/pageview/SignatureStatus.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QFile>
#include <QSslCertificate>

using namespace Qt::StringLiterals;

namespace {

// The certificates of PEM (or DER) files, as the trust store keeps them.
QList<QByteArray> certificatesOf(const QStringList &files)
{
    QList<QByteArray> certificates;
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw DocFailure{u"cannot read "_s + path};
        const QByteArray bytes = file.readAll();
        // PEM is tried first and DER only if that finds nothing, since fromData reads just the
        // format it is told and returns an empty list otherwise.
        auto read = QSslCertificate::fromData(bytes, QSsl::Pem);
        if (read.isEmpty())
            read = QSslCertificate::fromData(bytes, QSsl::Der);
        if (read.isEmpty())
            throw DocFailure{u"not a certificate: "_s + path};
        // One file may hold several certificates, and each is added. toDer() gives them the same
        // binary form whichever format they were read from.
        for (const QSslCertificate &certificate : read)
            certificates.append(certificate.toDer());
    }
    return certificates;
}

QString yesNoWord(bool value, const QString &yes, const QString &no)
{
    return value ? yes : no;
}

// The signature badge as the window shows it once the signatures are validated.
int runSigStatus(QStringList arguments, const OpenAnswers &answers)
{
    const QList<QByteArray> trusted = certificatesOf(DocArgs::takeOptions(arguments, u"--trust"_s));
    DocArgs::expectPositional(arguments, 1);
    const QString path = arguments.first();
    const OpenedDocument opened = openDocument(path, answers);
    const auto signatures = SignatureStatus::validatedSignatures(
        path, opened.document->pdfDocument()->dataRepresentation(), opened.document->documentPassword(), trusted);
    const SignatureSummary summary = SignatureSummary::ofSignatures(signatures);
    writeLine(u"indicator "_s + summary.colorName());
    if (!summary.shown())
        return 0;
    writeLine(u"icon "_s + SignatureSummary::iconName(summary.icon()));
    const auto items = summary.menuItems();
    // Titles and signatures are paired by position, so menuItems() must keep the order of
    // signatures() and not be longer.
    for (qsizetype index = 0; index < items.size(); ++index) {
        const SignatureSummary::Signature &signature = summary.signatures().at(index);
        // Validity and trust are separate answers: an intact signature from an unknown certificate
        // can print "valid untrusted".
        writeLine(u"signature %1 %2 %3"_s.arg(items.at(index).title, yesNoWord(signature.valid, u"valid"_s, u"invalid"_s),
                                              yesNoWord(signature.trusted, u"trusted"_s, u"untrusted"_s)));
    }
    return 0;
}

const DocCommand sigStatusCommand("sig-status", "sig-status FILE [--trust CERT.pem]…",
                                  "the signature badge: its colour, icon and each signed field's validity and trust",
                                  runSigStatus);

} // namespace
