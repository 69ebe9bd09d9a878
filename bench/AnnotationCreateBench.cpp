// Making an annotation with each annotation tool on a page that already holds 1,000
// annotations, as the page view runs it: the press that makes the object (with the tool's
// style), a drag step and the release that adds it to the page as one undo step. The main
// thread's processor time of that press-to-release, median of the runs; each run is undone
// before the next, so the page keeps its 1,000. Target: at most 16 ms (one frame) per tool.
//
// Usage: annotation-create-bench [ANNOTATIONS]   the page's annotations beforehand (1000)

#include "HeadlessPageView.h"

#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/PointerEvent.h"
#include "model/view/style/NewObjectStyle.h"
#include "model/view/tools/ToolRegistry.h"
#include "platform/UserDefaults.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "BenchPdf.h"
#include "ThreadCpuTime.h"

namespace {

constexpr int kRuns = 9;
constexpr double kTargetMilliseconds = 16;

// One Letter page holding `count` small squares in a grid, each its own Square annotation.
QByteArray pageOfSquares(int count)
{
    QList<QByteArray> bodies{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", {},
                             "<< /Length 0 >>\nstream\n\nendstream"};
    QByteArray annots;
    for (int i = 0; i < count; ++i) {
        const int x = 20 + (i % 40) * 14;
        const int y = 20 + (i / 40) * 14;
        bodies.append("<< /Type /Annot /Subtype /Square /F 4 /C [1 0 0] /Rect [" + QByteArray::number(x) + ' ' +
                      QByteArray::number(y) + ' ' + QByteArray::number(x + 10) + ' ' + QByteArray::number(y + 10) +
                      "] >>");
        annots += QByteArray::number(bodies.size()) + " 0 R ";
    }
    bodies[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [" + annots + "] >>";
    return pdfOf(bodies);
}

PointerEvent at(const HeadlessPageView &view, QPointF point, int clickCount = 1)
{
    PointerEvent event;
    event.viewPoint = view.viewPointOnPage(0, point);
    event.windowPoint = view.windowPoint(event.viewPoint);
    event.clickCount = clickCount;
    return event;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    // The tools' styles are read from settings of the bench's own.
    const QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::max(0, atoi(argv[1])) : 1000;
    auto document = RZPDFDocument::create();
    if (!OpenPipeline(document).readFromData(pageOfSquares(count), DocumentType::pdf).opened) {
        std::fprintf(stderr, "the bench's page did not open\n");
        return 1;
    }
    HeadlessPageView view(document, 1, {});
    MouseDispatch dispatch(view);
    dispatch.setNewObjectStyler([](RZPDFImprint &imprint, int paletteState) {
        NewObjectStyle::apply(imprint, paletteState, UserDefaults::standard());
    });
    const qsizetype before = document->pageAtIndex(0)->imprints()->size();
    std::printf("page of %lld annotations\n", static_cast<long long>(before));
    const std::pair<int, const char *> tools[] = {
        {ToolRegistry::textImprint, "text"}, {ToolRegistry::note, "note"},   {ToolRegistry::freeText, "comment"},
        {ToolRegistry::cloud, "cloud"},      {ToolRegistry::urlLink, "link"}, {ToolRegistry::line, "line"},
        {ToolRegistry::callout, "callout"},  {ToolRegistry::rectangleShape, "rectangle"},
    };
    bool met = true;
    for (const auto &[tool, name] : tools) {
        QList<double> times;
        for (int run = 0; run < kRuns; ++run) {
            dispatch.setPaletteItem(tool);
            const double start = threadCpuMilliseconds();
            dispatch.mouseDown(at(view, {300, 700}));
            dispatch.mouseDragged(at(view, {360, 660}));
            dispatch.mouseUp(at(view, {420, 620}));
            times.append(threadCpuMilliseconds() - start);
            view.undoManager().undo();
        }
        const double ms = median(times);
        met = met && ms <= kTargetMilliseconds;
        std::printf("%-10s %7.2f ms %s\n", name, ms, ms <= kTargetMilliseconds ? "ok" : "OVER 16 ms");
    }
    if (document->pageAtIndex(0)->imprints()->size() != before)
        std::printf("the page did not come back to %lld annotations\n", static_cast<long long>(before));
    return met ? 0 : 2;
}
