// The Adjust Image (and Deskew and Adjust) live preview on a scanned page of 3000 x 4000 pixels: each slider
// step adjusts the screen-size copy and shows it, events processed as the window would. Target:
// at least 30 updates a second.
//
// Usage: adjust-preview-bench [--width W] [--height H] [--updates N]   (3000, 4000, 120)

#include "BenchArgs.h"

#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZPDFImprint.h"
#include "ui/editing/ImageToolDialog.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QSlider>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Paper with lines of dark marks and some grain, as a scanner gives it.
QImage scan(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(76);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        const bool textLine = (y / 40) % 2 == 1;
        for (int x = 0; x < width; ++x) {
            int value = 235 + int(random.bounded(12));
            if (textLine && (x / 13) % 5 != 0 && random.bounded(3) == 0)
                value = 30 + int(random.bounded(40));
            row[x] = qRgb(value, value, value - 6);
        }
    }
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QStringList arguments = app.arguments();
    const int width = takeIntOption(arguments, QStringLiteral("--width"), 3000);
    const int height = takeIntOption(arguments, QStringLiteral("--height"), 4000);
    const int updates = std::max(1, takeIntOption(arguments, QStringLiteral("--updates"), 120));

    const auto picture = RZPDFImprint::imprintWithImageRep(RZImageRep::fromImage(scan(width, height)), nullptr);
    qbpdf::UndoManager undo;
    for (const auto tool : {ImageToolDialog::Tool::Adjust, ImageToolDialog::Tool::DeskewAndAdjust}) {
        QElapsedTimer timer;
        timer.start();
        ImageToolDialog dialog(tool, picture, undo, nullptr, nullptr);
        dialog.show();
        QApplication::processEvents();
        const double opening = timer.nsecsElapsed() / 1e6;
        const auto sliders = dialog.findChildren<QSlider *>();
        if (!dialog.hasPicture() || sliders.isEmpty()) {
            std::fprintf(stderr, "the dialog could not read the picture\n");
            return 1;
        }
        std::vector<double> times;
        for (int i = 0; i < updates; ++i) {
            QSlider *slider = sliders.at(i % sliders.size());
            timer.restart();
            // Each step a value the slider did not have, so every step changes the preview.
            slider->setValue((i % 2 ? 1 : -1) * (10 + i % 80));
            QApplication::processEvents();
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        const double slowest = times.back();
        std::printf("%s, %d x %d scan: dialog open %.0f ms; %d preview updates, median %.1f ms, slowest %.1f ms: "
                    "%.0f updates/s at the median, %.0f at the slowest (target >= 30)\n",
                    qPrintable(ImageToolDialog::title(tool)), width, height, opening, updates, median, slowest,
                    1000 / median, 1000 / slowest);
    }
    return 0;
}
