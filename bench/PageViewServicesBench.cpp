// The page view's services against peer tools, in one run:
//  1. Printing 100 pages into a PDF through the page view's pagination (the pages placed as
//     vectors on their sheets), against pdftocairo -pdf of the same file. Target: at most 2
//     times pdftocairo.
//  2. Rebuilding the cursor rectangles of a prepared 500-line page with the text tool, against
//     pdftotext of that page. Target: at most 5 % of pdftotext.
//  3. A calculation pass over 200 fields, against a bare QJSEngine evaluating the same 200
//     scripts. Target: at most 2 times the bare engine. The pass is timed with results that
//     equal the fields' values, as the bare engine stores nothing; the time with every field
//     taking and drawing a new value is printed beside it.
//
// Usage: page-view-services-bench [print|cursors|calculation]   (all three when none is named)

#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "services/pageview/CursorPolicy.h"
#include "services/pageview/FormScriptBridge.h"
#include "render/export/DocumentPrinter.h"

#include "ToolTiming.h"

#include <QBPDFKit/page/QBPDFPage.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJSEngine>
#include <QTemporaryDir>

#include <cstdio>
#include <deque>

#include "BenchPdf.h"

namespace {

QByteArray stream(const QByteArray &data)
{
    return "<< /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Pages of text lines and a few shapes; object 3 is the font, then each page and its content.
QByteArray textPages(int pageCount, int linesPerPage)
{
    QList<QByteArray> bodies{"<< /Type /Catalog /Pages 2 0 R >>", {},
                             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray kids;
    for (int page = 0; page < pageCount; ++page) {
        const int number = 4 + 2 * page;
        kids += QByteArray::number(number) + " 0 R ";
        const double leading = 720.0 / linesPerPage;
        QByteArray content = "0.9 0.9 1 rg 36 36 540 720 re f 0 g BT /F1 " + QByteArray::number(leading * 0.8) +
                             " Tf 72 750 Td";
        for (int line = 0; line < linesPerPage; ++line)
            content += " (Line " + QByteArray::number(line) + " of page " + QByteArray::number(page + 1) +
                       ", with a few words to read.) Tj 0 -" + QByteArray::number(leading) + " Td";
        bodies.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                      "/Contents " + QByteArray::number(number + 1) + " 0 R >>");
        bodies.append(stream(content + " ET"));
    }
    bodies[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pageCount) + " >>";
    return pdfOf(bodies);
}

// One page of `count` text fields F0 … F(count-1); each after the first calculates itself from
// the one before, in calculation order.
QByteArray calculatedForm(int count, QStringList &scripts)
{
    QList<QByteArray> bodies{"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [%F] /CO [%C] >> >>",
                             "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [%F] >>"};
    QByteArray fields;
    QByteArray order;
    for (int index = 0; index < count; ++index) {
        const int number = 4 + index;
        const QByteArray reference = QByteArray::number(number) + " 0 R ";
        fields += reference;
        QByteArray actions;
        if (index > 0) {
            const QByteArray script = "event.value = this.getField\\(\"F" + QByteArray::number(index - 1) + "\"\\).value + 1;";
            scripts.append(QString::fromLatin1(script).remove(u'\\'));
            actions = " /AA << /C << /S /JavaScript /JS (" + script + ") >> >>";
            order += reference;
        }
        const int x = 10 + (index / 70) * 200;
        const int y = 10 + (index % 70) * 11;
        const QByteArray rect = QByteArray::number(x) + ' ' + QByteArray::number(y) + ' ' + QByteArray::number(x + 150) +
                                ' ' + QByteArray::number(y + 10);
        bodies.append("<< /Type /Annot /Subtype /Widget /FT /Tx /T (F" + QByteArray::number(index) + ") /Rect [" + rect +
                      "] /P 3 0 R" + actions + " >>");
    }
    for (QByteArray &body : bodies)
        body.replace("%F", fields).replace("%C", order);
    return pdfOf(bodies);
}

std::shared_ptr<RZPDFDocument> open(const QByteArray &pdf)
{
    auto document = RZPDFDocument::create();
    if (!OpenPipeline(document).readFromData(pdf, DocumentType::pdf).opened)
        return nullptr;
    return document;
}

double bestOf(int runs, const std::function<void()> &work)
{
    double best = 1e12;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

void report(const char *what, double ours, double peer, const char *peerName, double target)
{
    std::printf("%s: %.2f ms, %s %.2f ms, ratio %.3f (target %.2f) %s\n", what, ours, peerName, peer, ours / peer, target,
                ours / peer <= target ? "ok" : "SLOW");
}

void printing(const QTemporaryDir &folder)
{
    const QString source = folder.filePath(QStringLiteral("pages.pdf"));
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(textPages(100, 40)) < 0)
        return;
    file.close();
    QFile readBack(source);
    readBack.open(QIODevice::ReadOnly);
    const auto document = open(readBack.readAll());
    if (!document)
        return;
    const QString out = folder.filePath(QStringLiteral("printed.pdf"));
    RZPDFBackgroundPageRenderer renderer;
    const double ours = bestOf(3, [&] {
        QFile target(out);
        target.open(QIODevice::WriteOnly);
        DocumentPrinter::print(renderer, *document, target, {612, 792}, {});
    });
    const double peer = bestToolRun(QStringLiteral("pdftocairo"), {QStringLiteral("-pdf"), source,
                                                                   folder.filePath(QStringLiteral("cairo.pdf"))}, 3);
    report("print 100 pages", ours, peer, "pdftocairo -pdf", 2);
}

void cursorRebuild(const QTemporaryDir &folder)
{
    const QByteArray pdf = textPages(1, 500);
    const QString source = folder.filePath(QStringLiteral("lines.pdf"));
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) < 0)
        return;
    file.close();
    const auto document = open(pdf);
    if (!document)
        return;
    CursorState state;
    state.paletteState = 3;
    state.bounds = state.visibleRect = state.pageRect = QRectF(0, 0, 612, 792);
    state.editingPage = document->pageAtIndex(0);
    CursorPolicy::computeSelectables(*state.editingPage->pdfPage());
    const double ours = bestOf(20, [&] { CursorPolicy::resetCursorRects(state); });
    const double peer = bestToolRun(QStringLiteral("pdftotext"), {source, QStringLiteral("-")}, 5);
    report("cursor rebuild, 500 lines", ours, peer, "pdftotext", 0.05);
}

void calculation()
{
    QStringList scripts;
    const auto document = open(calculatedForm(200, scripts));
    if (!document)
        return;
    std::deque<std::function<void()>> queued;
    FormScriptBridge bridge(document, [] { return true; },
                            [&queued](std::function<void()> work) { queued.push_back(std::move(work)); });
    const auto first = document->widgetsNamed(QStringLiteral("F0")).value(0);
    const auto pass = [&](int value) {
        bridge.fieldChanged(QStringLiteral("F0"), QString::number(value), first);
        for (; !queued.empty(); queued.pop_front())
            queued.front()();
    };
    // Every field takes a new value: the pass includes the fields redrawing themselves.
    int value = 0;
    const double writing = bestOf(3, [&] { pass(++value); });
    // The same input again: every script runs and every result equals what the field holds.
    const double ours = bestOf(3, [&] { pass(value); });
    QJSEngine engine;
    engine.evaluate(QStringLiteral("var fields = {}; function getField(n) { return fields[n] || (fields[n] = {value: 0}); }"));
    const double peer = bestOf(3, [&] {
        for (const QString &script : std::as_const(scripts)) {
            engine.evaluate(QStringLiteral("var event = {value: 0, rc: true};"));
            engine.evaluate(script);
        }
    });
    report("calculation pass, 200 fields", ours, peer, "bare QJSEngine", 2);
    std::printf("  (with every field taking a new value and redrawing: %.2f ms)\n", writing);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QTemporaryDir folder;
    if (only.isEmpty() || only == QLatin1String("print"))
        printing(folder);
    if (only.isEmpty() || only == QLatin1String("cursors"))
        cursorRebuild(folder);
    if (only.isEmpty() || only == QLatin1String("calculation"))
        calculation();
    return 0;
}
