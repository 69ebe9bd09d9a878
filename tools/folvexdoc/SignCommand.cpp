#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/signing/SigningIdentityChoice.h"

#include <QBPDFKit/signatures/SigningIdentity.h>

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// The identities of the PKCS#12 files, each with its password; those that cannot be read (a
// wrong password, a key that does not match) are left out, as the identity store leaves them.
QList<std::shared_ptr<qbpdf::SigningIdentity>> identitiesOf(const QStringList &files, const QStringList &passwords)
{
    QList<std::shared_ptr<qbpdf::SigningIdentity>> identities;
    for (qsizetype index = 0; index < files.size(); ++index) {
        QFile file(files.at(index));
        if (!file.open(QIODevice::ReadOnly))
            throw DocFailure{u"cannot read "_s + files.at(index)};
        if (auto identity = qbpdf::SigningIdentity::identityFromPKCS12(file.readAll(), passwords.value(index)))
            identities.append(std::move(identity));
    }
    return identities;
}

// Saves the document to its own file again, as the window's Save does.
void saveAgain(RZPDFDocument &document)
{
    DocumentAlert error;
    if (!document.writeSafelyToURL(document.fileURL(), SaveOperation::save, {}, &error))
        throw DocFailure{error.oneLine()};
}

// The signing sheet's list of identities, then Sign with the chosen one: the field is signed
// as the document is saved to OUT. More fields are signed in turn in the same session, the
// document saved again after each.
int runSign(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    const QStringList fields = DocArgs::takeOptions(arguments, u"--field"_s);
    const QString choose = DocArgs::takeOption(arguments, u"--choose"_s);
    const QStringList files = DocArgs::takeOptions(arguments, u"--pkcs12"_s);
    const QStringList passwords = DocArgs::takeOptions(arguments, u"--identity-password"_s);
    DocArgs::expectPositional(arguments, 1);
    if (out.isEmpty() || fields.isEmpty() || files.isEmpty())
        throw DocUsageError{u"sign needs -o OUT, --field NAME and --pkcs12 FILE"_s};
    SigningIdentityChoice choice([&] { return identitiesOf(files, passwords); });
    choice.refresh();
    for (qsizetype index = 0; index < choice.titles().size(); ++index)
        writeLine(u"identity %1 %2"_s.arg(index).arg(choice.titles().at(index)));
    if (!choose.isEmpty())
        choice.select(DocArgs::indexFromZero(choose));
    const OpenedDocument opened = openDocument(arguments.at(0), answers);
    for (qsizetype index = 0; index < fields.size(); ++index) {
        if (const auto refusal = choice.armSigning(*opened.document, fields.at(index)))
            throw DocFailure{*refusal};
        if (index == 0)
            saveDocument(*opened.document, out);
        else
            saveAgain(*opened.document);
        writeLine(u"signed "_s + fields.at(index));
    }
    return 0;
}

const DocCommand signCommand(
    "sign", "sign FILE --field NAME [--field NAME …] --choose I -o OUT --pkcs12 F --identity-password P [--pkcs12 F …]",
    "signs a signature field with an identity from the signing sheet's list as the document is saved", runSign);

} // namespace
