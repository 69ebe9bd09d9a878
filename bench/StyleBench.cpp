// The colour and font controls, offscreen: the palette made with all its swatches against drawing
// one popover's swatches on demand, a colour picker opened, and the font menu's data gathered
// against fc-list listing the same families and styles.
//
// Usage: style-bench PALETTE.plist [--runs N] (5 by default).
// Exit status 1 when the palette takes over 20 ms, a picker over 16 ms to open, or the font
// menu's data over 1.5 times fc-list.

#include "ToolTiming.h"

#include "model/style/ColorPalette.h"
#include "model/style/FontMenuData.h"
#include "platform/UserDefaults.h"
#include "ui/controls/RZColorInspector.h"
#include "ui/controls/RZColorPickerTabViewController.h"
#include "ui/style/ColorPopover.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

double bestOf(int runs, const std::function<void()> &work)
{
    // Starts above any real timing so the first run replaces it. The minimum is kept because other
    // load on the machine can only lengthen a run. With no runs the 1e12 itself would come back,
    // hence the floor of 1 on --runs in main().
    double best = 1e12;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

class BenchControl : public RZColorInspector
{
public:
    std::optional<QColor> fillColor() const override { return QColor(Qt::red); }
    std::optional<QColor> strokeColor() const override { return QColor(Qt::black); }
    std::optional<QColor> backgroundColor() const override { return std::nullopt; }
    std::optional<QColor> textColor() const override { return std::nullopt; }
    bool isStrokeColorHidden() const override { return false; }
    bool isFillColorHidden() const override { return false; }
    bool isTextColorBordered() const override { return false; }
    bool isTextColorHidden() const override { return true; }
    bool isOpacityHidden() const override { return false; }
    // An empty function, which throws std::bad_function_call if called without a test.
    std::function<void(QWidget *)> completionBlock() const override { return {}; }
};

} // namespace

int main(int argc, char **argv)
{
    // Has to precede the QApplication constructor, which picks the platform plugin. It also
    // replaces a value set by the user.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    int runs = 5;
    // A trailing --runs without a value is left in the list, so the size check below answers it
    // with the usage text. A value that is no number becomes 0 and is raised to 1.
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < arguments.size()) {
        runs = std::max(1, arguments.at(at + 1).toInt());
        // Drops the option and its value, so the palette path may stand before or after them.
        arguments.remove(at, 2);
    }
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: style-bench PALETTE.plist [--runs N]\n");
        return 2;
    }
    const QString path = arguments.first();

    // Each run builds and destroys a palette of its own; the one declared next stays alive for the
    // later measurements.
    const double made = bestOf(runs, [&path] { ColorPalette palette(path); });
    const ColorPalette palette(path);
    const double onDemand = bestOf(runs, [&palette] {
        for (qsizetype index = 0; index < palette.countOfColors(); ++index) {
            const ColorPalette::Entry &entry = palette.colorAtIndex(index);
            // Entries of other kinds are passed over, so the on-demand time covers plain colours
            // only.
            if (entry.kind == ColorPalette::Entry::Kind::color)
                palette.ovalWithFillColor(QColor::fromRgbF(entry.color.redF(), entry.color.greenF(), entry.color.blueF(), 0.99f),
                                          std::nullopt);
        }
    });

    QTemporaryDir folder;
    // The settings live in the temporary folder, away from the user's own. Declared after the
    // folder, this object is destroyed before the folder is removed.
    UserDefaults defaults(folder.filePath(QStringLiteral("bench.ini")));
    BenchControl control;
    // The picker is local to the lambda, so its destruction is timed along with its construction
    // and showing.
    const double opened = bestOf(runs, [&] {
        RZColorPickerTabViewController picker(
            control, defaults, [&palette](const QString &identifier, RZColorInspector &inspector) -> QWidget * {
                return new ColorPopover(identifier, inspector, palette);
            });
        picker.show();
        // No event loop is running yet, so the events that show() posted are handled here, inside
        // the timed span.
        QApplication::processEvents();
    });

    const double menuData = bestOf(runs, [] { FontMenuData::build(); });
    const double fcList = bestToolRun(QStringLiteral("fc-list"), {QStringLiteral(":"), QStringLiteral("family"), QStringLiteral("style")}, runs);

    std::printf("palette with swatches: %.2f ms (one popover's swatches drawn on demand: %.2f ms)\n", made, onDemand);
    std::printf("colour picker opened: %.2f ms\n", opened);
    std::printf("font menu data: %.2f ms, fc-list: %.2f ms, ratio %.2f\n", menuData, fcList,
                fcList > 0 ? menuData / fcList : 0.0);
    // A fc-list time of 0 or less counts as no measurement and drops only the font condition. With
    // fc-list at 40 ms the font data may take 60 ms. The on-demand swatch time is printed but not
    // judged.
    const bool met = made <= 20 && opened <= 16 && (fcList <= 0 || menuData <= 1.5 * fcList);
    return met ? 0 : 1;
}
