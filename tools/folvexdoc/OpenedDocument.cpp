#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QFileInfo>
#include <QSaveFile>

OpenAnswers takeOpenAnswers(QStringList &arguments)
{
    OpenAnswers answers;
    answers.passwords = DocArgs::takeOptions(arguments, QStringLiteral("--password"));
    if (answers.passwords.size() > RZPDFDocument::kPasswordTriesAllowed)
        throw DocUsageError{QStringLiteral("--password may be given at most %1 times").arg(RZPDFDocument::kPasswordTriesAllowed)};
    answers.acceptRepair = DocArgs::takeFlag(arguments, QStringLiteral("--accept-repair"));
    if (DocArgs::takeFlag(arguments, QStringLiteral("--decline-repair")) && answers.acceptRepair)
        throw DocUsageError{QStringLiteral("--accept-repair and --decline-repair exclude each other")};
    return answers;
}

OpenedDocument openDocument(const QString &path, const OpenAnswers &answers)
{
    OpenedDocument opened{RZPDFDocument::create()};
    OpenPipeline pipeline(opened.document);
    OpenResult result = pipeline.readFromURL(path);
    if (result.needsRepairConsent) {
        if (!answers.acceptRepair)
            throw DocFailure{DocumentAlert::repairedFile().oneLine()};
        result = pipeline.answerRepair(true);
    }
    while (result.needsPassword) {
        // No further password is like Cancel on the prompt: the document closes.
        if (opened.tries == answers.passwords.size())
            throw DocFailure{opened.document->passwordPrompt().value_or(
                QStringLiteral("\u201c%1\u201d is locked: a password is needed to open it.").arg(QFileInfo(path).fileName()))};
        result = pipeline.answerPassword(answers.passwords.at(opened.tries++));
    }
    if (result.error)
        throw DocFailure{result.error->oneLine()};
    if (!result.opened)
        throw DocFailure{QStringLiteral("The document could not be opened.")};
    opened.type = pipeline.type();
    opened.repaired = pipeline.repaired();
    return opened;
}

void saveDocument(const RZPDFDocument &document, const QString &out)
{
    if (QFileInfo(out).canonicalFilePath() == QFileInfo(document.fileURL()).canonicalFilePath()
        && QFileInfo::exists(out))
        throw DocUsageError{QStringLiteral("-o must name another file than FILE")};
    const QByteArray data = document.pdfDocument()->dataRepresentationForUpdatedDocument();
    if (data.isEmpty())
        throw DocFailure{QStringLiteral("The document could not be written.")};
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw DocFailure{QStringLiteral("Could not write %1: %2").arg(out, file.errorString())};
}

std::vector<std::pair<qsizetype, std::shared_ptr<RZPDFPage>>> chosenPages(const RZPDFDocument &document,
                                                                         qsizetype pageNumber)
{
    const auto pages = document.pages();
    if (pageNumber > pages.size())
        throw DocFailure{QStringLiteral("The document has no page %1.").arg(pageNumber)};
    std::vector<std::pair<qsizetype, std::shared_ptr<RZPDFPage>>> chosen;
    for (qsizetype number = 1; number <= pages.size(); ++number) {
        if (pageNumber == 0 || pageNumber == number)
            chosen.emplace_back(number, pages.at(number - 1));
    }
    return chosen;
}
