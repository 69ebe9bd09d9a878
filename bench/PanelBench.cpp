// The properties panel following a selection change on one file, offscreen: the median time of
// a selection change announced with the panel showing the document information, against the
// same announcement with the panel hidden (the page view's own cost).
//
// Usage: panel-bench FILE [--changes N] (200 by default).
// Exit status 1 when the panel adds more than 2 ms to a selection change.

#include "BenchArgs.h"

#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "ui/inspector/PropertiesPanel.h"
#include "ui/pageview/NotificationCenter.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The median milliseconds of `count` announcements, each from another page view so that the
// panel takes the document anew every time.
double medianAnnouncement(RZPDFDocDisplay &first, RZPDFDocDisplay &second, int count)
{
    std::vector<double> times;
    for (int index = 0; index < count; ++index) {
        QElapsedTimer timer;
        timer.start();
        Q_EMIT NotificationCenter::shared().docSelectionChanged(index % 2 ? &first : &second, {});
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::nth_element(times.begin(), times.begin() + count / 2, times.end());
    return times.at(std::size_t(count / 2));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const int changes = std::max(2, takeIntOption(arguments, u"--changes"_s, 200));
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: panel-bench FILE [--changes N]\n");
        return 2;
    }
    QFile file(arguments.first());
    auto document = RZPDFDocument::create();
    if (!file.open(QIODevice::ReadOnly) || !OpenPipeline(document).readFromData(file.readAll(), DocumentType::pdf).opened) {
        std::fprintf(stderr, "panel-bench: cannot open %s\n", qPrintable(arguments.first()));
        return 1;
    }
    document->setFileURL(arguments.first());
    RZPDFBackgroundPageRenderer renderer;
    RZPDFDocDisplay first(renderer), second(renderer);
    first.setDocument(document);
    second.setDocument(document);

    const double without = medianAnnouncement(first, second, changes);
    PropertiesPanel panel;
    panel.setCategory(PropertiesPanel::documentInfo);
    panel.show();
    const double with = medianAnnouncement(first, second, changes);
    const double added = with - without;
    std::printf("selection change: %.3f ms with the panel, %.3f ms without, %.3f ms added (limit 2 ms)\n", with,
                without, added);
    return added > 2 ? 1 : 0;
}
