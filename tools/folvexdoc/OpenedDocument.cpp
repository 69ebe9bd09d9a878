/*
 * Opens, saves and picks pages on behalf of the document commands. Opening is a conversation that
 * asks questions through callbacks; the answers were collected from the command line beforehand,
 * so each question is met at once or ends in a DocFailure. Problems in how a command was typed are
 * thrown as DocUsageError instead.
 */
#include "OpenedDocument.h"

#include "model/document/OpenConversation.h"
#include "model/document/RZPDFDocument.h"

#include <QFileInfo>

OpenAnswers takeOpenAnswers(QStringList &arguments)
{
    OpenAnswers answers;
    answers.passwords = DocArgs::takeOptions(arguments, QStringLiteral("--password"));
    if (answers.passwords.size() > RZPDFDocument::kPasswordTriesAllowed)
        throw DocUsageError{QStringLiteral("--password may be given at most %1 times").arg(RZPDFDocument::kPasswordTriesAllowed)};
    answers.acceptRepair = DocArgs::takeFlag(arguments, QStringLiteral("--accept-repair"));
    // The flag is taken before acceptRepair is looked at, so --decline-repair leaves the arguments
    // in either case. Alone it changes nothing, since not accepting is the default.
    if (DocArgs::takeFlag(arguments, QStringLiteral("--decline-repair")) && answers.acceptRepair)
        throw DocUsageError{QStringLiteral("--accept-repair and --decline-repair exclude each other")};
    return answers;
}

OpenedDocument openDocument(const QString &path, const OpenAnswers &answers)
{
    // The answers come at once, so the conversation has ended when read() returns.
    std::optional<DocFailure> failure;
    OpenConversation::Answerer answerer;
    answerer.askRepair = [&answers](OpenConversation &conversation) {
        if (!answers.acceptRepair)
            throw DocFailure{DocumentAlert::repairedFile().oneLine()};
        conversation.answerRepair(true);
    };
    answerer.askPassword = [&answers, &path](OpenConversation &conversation, const std::optional<QString> &prompt) {
        // No further password is like Cancel on the prompt: the document closes.
        if (conversation.passwordTries() == answers.passwords.size())
            throw DocFailure{prompt.value_or(
                QStringLiteral("\u201c%1\u201d is locked: a password is needed to open it.").arg(QFileInfo(path).fileName()))};
        conversation.answerPassword(answers.passwords.at(conversation.passwordTries()));
    };
    answerer.opened = [](OpenConversation &) {};
    // The failure is kept and thrown after read() has returned, not from inside this callback.
    answerer.failed = [&failure](OpenConversation &, const std::optional<DocumentAlert> &error) {
        failure = DocFailure{error ? error->oneLine() : QStringLiteral("The document could not be opened.")};
    };
    OpenConversation conversation(RZPDFDocument::create(), std::move(answerer));
    conversation.read(path);
    if (failure)
        throw *failure;
    return {conversation.document(), conversation.pipeline().type(), conversation.pipeline().repaired(),
            conversation.passwordTries()};
}

void saveDocument(RZPDFDocument &document, const QString &out, const SavePlan &plan)
{
    // Canonical paths resolve symbolic links, so a link to FILE is refused too. A path that does
    // not exist has an empty canonical path, and two empty ones would compare equal; the exists()
    // test rules that out for a new OUT.
    if (QFileInfo(out).canonicalFilePath() == QFileInfo(document.fileURL()).canonicalFilePath()
        && QFileInfo::exists(out))
        throw DocUsageError{QStringLiteral("-o must name another file than FILE")};
    DocumentAlert error;
    if (!document.writeSafelyToURL(out, SaveOperation::saveAs, plan, &error))
        throw DocFailure{error.oneLine()};
}

std::vector<std::pair<qsizetype, std::shared_ptr<RZPDFPage>>> chosenPages(const RZPDFDocument &document,
                                                                         qsizetype pageNumber)
{
    const auto pages = document.pages();
    if (pageNumber > pages.size())
        throw DocFailure{QStringLiteral("The document has no page %1.").arg(pageNumber)};
    std::vector<std::pair<qsizetype, std::shared_ptr<RZPDFPage>>> chosen;
    // Numbers run from 1 while the list is indexed from 0. Page number 0 lets each page through;
    // any other lets one through.
    for (qsizetype number = 1; number <= pages.size(); ++number) {
        if (pageNumber == 0 || pageNumber == number)
            chosen.emplace_back(number, pages.at(number - 1));
    }
    return chosen;
}
