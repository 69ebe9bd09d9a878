/*
 * Uploads a document as a note by reacting to signals from an account object while a local event
 * loop runs. Login leads to the notebook list, the list handler picks a notebook and starts the
 * upload, progress is printed as it arrives, and the finish handler records the result and ends
 * the loop. The handlers share the exit status and the last printed progress with the waiting
 * function, which turns an unsuccessful status into a failure.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "services/noteexport/NoteAccount.h"
#include "services/noteexport/NotebookChoice.h"
#include "services/noteexport/THTTPClient.h"

#include <QEventLoop>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Strict parsing refuses malformed addresses instead of repairing them. An option left out arrives
// as empty text, which is not a valid URL, and text without a scheme such as "notes/store" is
// relative, so both end as usage errors.
QUrl absoluteUrl(const QString &text, const char *option)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        throw DocUsageError{u"note-export needs %1 URL"_s.arg(QLatin1StringView(option))};
    return url;
}

// Saves the document as a new note the way the window's Save to Note Service does, signed in
// with a token given here: the notebooks in the panel's order, the one chosen, the upload's
// progress and how it ended.
int runNoteExport(QStringList arguments, const OpenAnswers &answers)
{
    const QUrl noteStore = absoluteUrl(DocArgs::takeOption(arguments, u"--note-store"_s), "--note-store");
    const QUrl userStore = absoluteUrl(DocArgs::takeOption(arguments, u"--user-store"_s), "--user-store");
    const QString token = DocArgs::takeOption(arguments, u"--token"_s);
    const QString notebookName = DocArgs::takeOption(arguments, u"--notebook"_s);
    QString title = DocArgs::takeOption(arguments, u"--title"_s);
    QString fileName = DocArgs::takeOption(arguments, u"--file-name"_s);
    const QString cancelText = DocArgs::takeOption(arguments, u"--cancel-at"_s);
    const QString stallText = DocArgs::takeOption(arguments, u"--stall-limit"_s);
    bool cancelOk = true;
    // The success flags start as true because conversion is skipped when an option is absent; only
    // a given value that fails to parse clears them. The cancel threshold is then 2.
    const double cancelAt = cancelText.isEmpty() ? 2.0 : cancelText.toDouble(&cancelOk);
    bool stallOk = true;
    const int stallLimit = stallText.isEmpty() ? THTTPClient::kStallLimitMilliseconds : stallText.toInt(&stallOk);
    if (token.isEmpty() || !cancelOk || !stallOk || stallLimit <= 0)
        throw DocUsageError{u"note-export needs --token T (and --cancel-at a number, --stall-limit milliseconds)"_s};
    DocArgs::expectPositional(arguments, 1);

    const OpenedDocument opened = openDocument(arguments.first(), answers);
    RZPDFDocument &document = *opened.document;
    const QString name = NoteAccount::noteNameFor(document);
    // Title and file name fall back to the document's note name separately, so giving one leaves
    // the other at its default.
    if (title.isEmpty())
        title = name;
    if (fileName.isEmpty())
        fileName = name;

    NoteServiceSettings settings;
    settings.userStoreUrl = userStore;
    NoteAccount account(settings);
    account.setStallLimit(stallLimit);
    QEventLoop loop;
    // Starts as failure, so the handlers that quit before any upload begins need not set it.
    int status = 1;
    // The loop is the context object of the handlers and is destroyed before the account, which
    // disconnects them while the account still exists.
    QObject::connect(&account, &NoteAccount::notebooksListed, &loop, [&](const auto &notebooks, const QString &defaultGuid) {
        const NotebookChoice choice = NotebookChoice::offered(notebooks, defaultGuid, {});
        for (const auto &notebook : choice.notebooks)
            writeLine(u"notebook %1 %2"_s.arg(notebook.name, notebook.guid));
        // Without --notebook the offered choice decides; a name that isn't found gives a negative
        // index, which ends the run before a copy is made.
        const int selected = notebookName.isEmpty() ? choice.selected : choice.indexOfName(notebookName);
        if (selected < 0) {
            writeLine(u"saved 0"_s);
            loop.quit();
            return;
        }
        writeLine(u"selected "_s + choice.notebooks[selected].name);
        DocumentAlert error;
        const auto copy = document.tempFile(&error);
        if (!copy) {
            writeLine(u"saved 0 "_s + error.oneLine());
            loop.quit();
            return;
        }
        account.saveDocument(*copy, choice.notebooks[selected].guid, title, fileName);
    });
    QString lastProgress;
    QObject::connect(&account, &NoteAccount::documentProgress, &loop, [&](float progress) {
        const QString shown = twoDecimals(progress);
        // Compares the formatted text, so successive values that look the same when printed give
        // one line. The cancel test below still runs on each signal.
        if (shown != lastProgress)
            writeLine(u"progress "_s + shown);
        lastProgress = shown;
        if (progress >= cancelAt)
            account.cancelSave();
    });
    QObject::connect(&account, &NoteAccount::documentFinished, &loop, [&](bool saved, const QString &message) {
        // Trimming removes the space left after the digit when the message is empty.
        writeLine((u"saved %1 %2"_s.arg(saved ? 1 : 0).arg(message)).trimmed());
        status = saved ? 0 : 1;
        loop.quit();
    });
    // This link and the handlers above are connected before useToken starts the login, since a
    // signal emitted before its connection would be lost.
    QObject::connect(&account, &NoteAccount::loggedIn, &account, &NoteAccount::listNotebooks);
    account.useToken(token, noteStore);
    // Waiting here keeps the locals that the handlers capture by reference alive until one of them
    // quits the loop.
    loop.exec();
    if (status != 0)
        throw DocFailure{u"The document could not be saved to the note service."_s};
    return 0;
}

const DocCommand noteExportCommand(
    "note-export",
    "note-export FILE --note-store URL --user-store URL --token T [--notebook NAME] [--title T] [--file-name N] "
    "[--cancel-at P] [--stall-limit MS]",
    "notebook NAME GUID in the panel's order, selected NAME, progress P lines, then saved 1|0 MESSAGE", runNoteExport);

} // namespace
