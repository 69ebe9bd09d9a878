/*
 * Runs the actions of one page object without a page view and prints what they do.
 * FormScriptBridge does the work; the callbacks given to it here print lines and collect deferred
 * work in a queue, which runRunAction then empties itself. The callbacks have to be in place
 * before the object is activated, and the queue has to be empty before saving. Without -o the
 * document is not saved.
 */
#include "DocCommand.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/document/OwnerPassword.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "services/pageview/FormScriptBridge.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>

#include <deque>

using namespace Qt::StringLiterals;

namespace {

// The actions a click on page object I runs, as the page view runs them: "ran TYPE" per action,
// "hidden NAME" or "shown NAME" per target of a Hide, "print" and "submit" where those would
// leave the document.
int runRunAction(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    const QString ownerPassword = DocArgs::takeOption(arguments, u"--owner-password"_s);
    const auto pageNumber = ImprintArgs::takeNumber(arguments, u"--page"_s);
    const auto index = ImprintArgs::takeNumber(arguments, u"--index"_s);
    if (!pageNumber || !index)
        throw DocUsageError{u"run-action needs --page N --index I"_s};
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    RZPDFDocument &document = *opened.document;
    // The password itself is never printed.
    if (!ownerPassword.isEmpty() && !OwnerPassword::enter(document, ownerPassword))
        throw DocFailure{u"That is not the owner password of this document."_s};
    // Asked after the owner password was entered, so that the answer takes the password into
    // account.
    if (!document.permissions().canFillForm())
        throw DocFailure{u"The document's security settings do not allow filling in its form."_s};
    const auto object = ImprintArgs::imprint(*ImprintArgs::page(document, qsizetype(*pageNumber)), qsizetype(*index));
    // The cast gives null for an object that is not an annotation, so that is tested before its
    // action is asked for.
    const auto annotation = std::dynamic_pointer_cast<QBPDFAnnotation>(object->pdfImprint());
    if (!annotation || !annotation->action())
        throw DocFailure{u"The object starts no action."_s};

    // Declared before the bridge because the bridge's callback refers to it; locals are destroyed
    // in reverse order, so the queue outlives the bridge.
    std::deque<std::function<void()>> queued;
    FormScriptBridge bridge(opened.document, [] { return true; },
                            [&queued](std::function<void()> work) { queued.push_back(std::move(work)); });
    // Printing and submitting are replaced by a line of output, so neither happens from the
    // command line. The two empty hooks are left unset.
    bridge.setActionHooks({{}, [] { writeLine(u"print"_s); },
                           [](const std::shared_ptr<RZPDFImprint> &) { writeLine(u"submit"_s); }, {}});
    bridge.setActionReport([](const QString &line) { writeLine(line); });
    bridge.activated(object);
    // Work may queue more work, so the loop tests for an empty queue each time. An entry is
    // removed only after it has run: push_back on a deque leaves references to its elements valid,
    // while removing the entry first would destroy the function being called.
    for (; !queued.empty(); queued.pop_front())
        queued.front()();
    // Saved after the queue has run, so that changes made by deferred work are in the file.
    if (!out.isEmpty())
        saveDocument(document, out);
    return 0;
}

const DocCommand runActionCommand("run-action",
                                  "run-action FILE --page N --index I [--owner-password P] [-o OUT]",
                                  "ran TYPE per action a click on the object runs; hidden NAME / shown NAME per "
                                  "target of a Hide",
                                  runRunAction, DocCommand::Needs::Gui);

} // namespace
