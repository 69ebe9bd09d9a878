/*
 * Runs a form's submit button from the command line. The field is pressed through the script
 * bridge, whose submit hook hands the object to a FormSubmitter; the submitter in turn asks,
 * mails, reports and signals progress through the host callbacks, which here use prepared answers,
 * printed lines and an event loop. Real network transport is used, so a submission does reach its
 * target.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "platform/UserDefaults.h"
#include "services/pageview/FormScriptBridge.h"
#include "services/submit/FormSubmitter.h"
#include "services/submit/NetworkSubmitTransport.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <deque>

using namespace Qt::StringLiterals;

namespace {

const char *const submitUsage =
    "usage: folvexdoc submit FILE --field NAME [--answer submit|always|go|cancel]... [--allowed FILE]";

QStringList takeAnswers(QStringList &arguments)
{
    const QStringList answers = DocArgs::takeOptions(arguments, u"--answer"_s);
    // One unknown answer stops the command before the document is opened or anything is sent.
    for (const QString &answer : answers)
        if (!QStringList{u"submit"_s, u"always"_s, u"go"_s, u"cancel"_s}.contains(answer))
            throw DocUsageError{QString::fromLatin1(submitUsage)};
    return answers;
}

// Presses a submit button as a click does in the window, answering its questions with the
// answers in turn (the last button, Cancel, once they run out), and waits for the reply. Mail
// is not sent: its file is printed.
int runSubmit(QStringList arguments, const OpenAnswers &openAnswers)
{
    const QString name = DocArgs::takeOption(arguments, u"--field"_s);
    const QString allowedFile = DocArgs::takeOption(arguments, u"--allowed"_s);
    QStringList answers = takeAnswers(arguments);
    if (name.isEmpty())
        throw DocUsageError{QString::fromLatin1(submitUsage)};
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), openAnswers);
    // The first widget of that name is pressed; value(0) gives null when there is none.
    const auto field = opened.document->widgetsNamed(name).value(0);
    if (!field)
        throw DocFailure{u"The document has no field named %1."_s.arg(name)};
    // Without a file of allowed addresses the user's own are not touched.
    QTemporaryDir scratch;
    // The temporary folder is removed when the function returns, so an "always" given without
    // --allowed lasts for this run only.
    UserDefaults defaults(allowedFile.isEmpty() ? scratch.filePath(u"defaults.ini"_s) : allowedFile);

    QEventLoop replied;
    FormSubmitter::Host host;
    host.ask = [&answers](const QString &, const QString &, const QStringList &buttons) {
        const QString answer = answers.isEmpty() ? u"cancel"_s : answers.takeFirst();
        // An answer is compared with the first word of each label in lower case, so "always" would
        // match a label such as "Always Allow". An answer that matches no button is used up all
        // the same and the last button is taken.
        for (qsizetype i = 0; i < buttons.size(); ++i)
            if (buttons.at(i).section(u' ', 0, 0).toLower() == answer)
                return int(i);
        return int(buttons.size() - 1);
    };
    host.mail = [](const QString &, const QString &) { return true; };
    host.progress = [&replied](bool running) {
        if (!running)
            replied.quit();
    };
    host.report = [](const QString &line) { writeLine(line); };
    NetworkSubmitTransport transport;
    FormSubmitter submitter(opened.document, transport, defaults, host);

    // Declared before the bridge, whose callback keeps a reference to it.
    std::deque<std::function<void()>> queued;
    FormScriptBridge bridge(opened.document, [] { return true; },
                            [&queued](std::function<void()> work) { queued.push_back(std::move(work)); });
    bridge.setActionHooks(
        {{}, {}, [&submitter](const std::shared_ptr<RZPDFImprint> &object) { submitter.submit(object); }, {}});
    bridge.pressed(field);
    bridge.activated(field);
    // A submission that is already over has called quit() on a loop not yet running, which has no
    // effect; entering the loop then would wait forever.
    if (submitter.isRunning())
        replied.exec();
    return 0;
}

const DocCommand submitCommand("submit", "submit FILE --field NAME [--answer submit|always|go|cancel]... [--allowed FILE]",
                               "presses a submit button: prints the request, then what was sent, shown or mailed",
                               runSubmit, DocCommand::Needs::Gui);

} // namespace
