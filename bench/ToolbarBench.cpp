// The document toolbar's validation, offscreen, in one window on a file: the median time of a
// state change (paging down and up, zooming in and out, each with the event loop run after it so
// the coalesced validation runs) with validation on, against the same changes in the same window
// with it off.
//
// Usage: toolbar-bench FILE [--changes N] (200 by default).
// Exit status 1 when validation adds more than 2 ms to a state change.

#include "BenchArgs.h"

#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/document/DocumentOpener.h"
#include "ui/document/DocumentWindow.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/window/DocumentToolbar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

double median(std::vector<double> times)
{
    std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(times.size() / 2), times.end());
    return times.at(times.size() / 2);
}

// The median milliseconds of `count` state changes with validation on and of as many with it off,
// each followed by the event loop's pass, so that both see the same pages and renders.
std::pair<double, double> medianChanges(RZPDFDocDisplay &view, DocumentToolbar &toolbar, int count)
{
    const std::function<void()> changes[] = {[&view] { view.pageDown(); }, [&view] { view.zoomIn(); },
                                             [&view] { view.pageUp(); }, [&view] { view.zoomOut(); }};
    std::vector<double> with, without;
    for (int index = 0; index < 2 * count; ++index) {
        // Each round of four changes ends where it began; the rounds take turns.
        const bool validated = (index / 4) % 2 == 0;
        toolbar.setValidationEnabled(validated);
        QElapsedTimer timer;
        timer.start();
        changes[index % 4]();
        QApplication::processEvents();
        (validated ? with : without).push_back(timer.nsecsElapsed() / 1e6);
    }
    toolbar.setValidationEnabled(true);
    return {median(with), median(without)};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const int changes = std::max(4, takeIntOption(arguments, u"--changes"_s, 200) / 4 * 4);
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: toolbar-bench FILE [--changes N]\n");
        return 2;
    }
    QTemporaryDir settings;
    UserDefaults defaults(settings.filePath(u"bench.conf"_s));
    QBPreferencesManager preferences(defaults);
    DocumentOpener opener(preferences);
    opener.openFile(arguments.first());
    QElapsedTimer waited;
    waited.start();
    while (opener.windows().isEmpty() && waited.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (opener.windows().isEmpty()) {
        std::fprintf(stderr, "toolbar-bench: cannot open %s\n", qPrintable(arguments.first()));
        return 1;
    }
    DocumentWindow *window = opener.windows().constFirst();
    window->resize(1200, 900);
    window->show();
    QApplication::processEvents();
    RZPDFDocDisplay &view = *window->pageView();

    const auto [with, without] = medianChanges(view, window->toolbar(), changes);
    const double added = with - without;
    std::printf("state change: %.3f ms validated, %.3f ms not, %.3f ms added (limit 2 ms); %d validations\n", with,
                without, added, window->toolbar().validations());
    window->closeWithoutAsking();
    QApplication::processEvents();
    return added > 2 ? 1 : 0;
}
