#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/export/FlattenedCopy.h"
#include "model/export/MailCopy.h"
#include "services/mail/DesktopMail.h"

using namespace Qt::StringLiterals;

namespace {

// The copy the window's Mail Flattened Document hands on, page by page as it is made there.
QString flattenedCopy(RZPDFDocument &document)
{
    const auto path = MailCopy::temporaryPathFor(document);
    if (!path)
        throw DocFailure{u"No temporary folder could be made."_s};
    FlattenedCopy flat(document);
    while (flat.isValid() && !flat.atEnd() && flat.flattenNextPage()) {
    }
    DocumentAlert error;
    if (!flat.write(*path, &error))
        throw DocFailure{error.oneLine()};
    return *path;
}

// Hands a copy of the document (or a flattened one) to the desktop's mail program as the
// window's Mail commands do. The private folder stays for the mail program to read.
int runMail(QStringList arguments, const OpenAnswers &answers)
{
    const bool flattened = DocArgs::takeFlag(arguments, u"--flattened"_s);
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    RZPDFDocument &document = *opened.document;
    QString path;
    if (flattened) {
        path = flattenedCopy(document);
    } else {
        DocumentAlert error;
        const auto copy = MailCopy::writeTemporaryCopy(document, &error);
        if (!copy)
            throw DocFailure{error.oneLine()};
        path = *copy;
    }
    if (!DesktopMail::emailURL(path, {}, MailCopy::subjectFor(document)))
        throw DocFailure{u"No mail program could be started."_s};
    writeLine(u"attached "_s + path);
    return 0;
}

const DocCommand mailCommand("mail", "mail FILE [--flattened]",
                             "attached PATH: the copy handed to the mail program (xdg-email)", runMail,
                             DocCommand::Needs::Gui);

} // namespace
