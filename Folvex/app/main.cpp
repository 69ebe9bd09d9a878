#include "app/QBAppDelegate.h"
#include "model/document/DocumentController.h"
#include "platform/ApplicationInfo.h"
#include "platform/QBLogging.h"
#include "platform/QuitSignalHandler.h"
#include "services/scripting/RunningProgram.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/scripts/WindowScripting.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLoggingCategory>
#include <QThreadPool>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// How long the end of the program waits for the page renders still running.
constexpr std::chrono::seconds renderWaitAtQuit(2);

// A page the renderer never finishes must not keep the program from ending. Everything the user
// keeps was written before the main loop ended, so the process ends without destroying the
// renderer, which would wait for that render.
int endAfterRenders(DocumentOpener &documents, int status)
{
    if (documents.renderer().stop(renderWaitAtQuit)) {
        // Work still on the shared pool (a text box's drawing, say) may use fonts, which go with
        // the application.
        QThreadPool::globalInstance()->waitForDone(int(std::chrono::milliseconds(renderWaitAtQuit).count()));
        return status;
    }
    QBLogging::log(u"A page render did not finish; quitting without it"_s, __LINE__, __FILE__, __func__);
    std::fflush(nullptr);
    std::_Exit(status);
}

void describeApplication()
{
    QCoreApplication::setApplicationName(QBAppDelegateAppName);
    QCoreApplication::setOrganizationName(QBAppDelegateAppName);
    QCoreApplication::setApplicationVersion(ApplicationInfo::appVersion());
}

// --help and --version are answered before any window system is needed.
QStringList filesToOpen(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    describeApplication();
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("main", "Folvex, a PDF editor."));
    const QCommandLineOption help = parser.addHelpOption();
    parser.addVersionOption();
    // Listing the picture types loads every image plugin: only the help shows them.
    parser.parse(application.arguments());
    const bool helpAsked = parser.isSet(help) || parser.isSet(u"help-all"_s);
    parser.addPositionalArgument(
        u"files"_s,
        helpAsked ? QCoreApplication::translate("main", "Files to open: %1.").arg(DocumentController::openableFileTypes())
                  : QString(),
        u"[files…]"_s);
    parser.process(application);
    return parser.positionalArguments();
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList files = filesToOpen(argc, argv);
    // The web engine's shared drawing context is made only when the engine is loaded
    // (WebEngineSharing): making it loads the OpenGL driver, which would slow every start.
    QApplication application(argc, argv);
    describeApplication();
    // The engine's notes on files it repairs as it reads them are for whoever asks for them
    // (QT_LOGGING_RULES="qbpdfkit.info=true"), not for every run on a damaged file.
    QLoggingCategory::setFilterRules(u"qbpdfkit.info=false"_s);
    // A Folvex already running in this session opens the files itself.
    if (const std::optional<int> handedOver = RunningProgram::handOver(QDBusConnection::sessionBus(), files))
        return *handedOver;
    application.setQuitOnLastWindowClosed(false);
    QuitSignalHandler quitSignals;

    QBAppDelegate delegate(QBPreferencesManager::sharedManager(), ApplicationInfo::bundledDataPath());
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate, &QBAppDelegate::applicationWillTerminate);
    QObject::connect(&quitSignals, &QuitSignalHandler::quitRequested, &delegate, &QBAppDelegate::terminateBySignal);
    const bool started = delegate.start(files);
    // A signal that came while a start-up alert was up ends the program before its main loop.
    if (delegate.stoppedBySignal())
        return 0;
    if (!started)
        return 1;
    const WindowScripting scripting(delegate.documents());
    QObject::connect(&application, &QApplication::lastWindowClosed, &application, [&delegate] {
        if (!delegate.openDialog() || !delegate.openDialog()->isVisible())
            QCoreApplication::quit();
    });
    return endAfterRenders(delegate.documents(), application.exec());
}
