// A text drag selection on a page of 100,000 operators, against pdftotext of that page, in one
// run:
//  1. Opening the document and a press, a drag and a release of the text tool across the page
//     (the press prepares the page text). Target: at most 1.5 times pdftotext.
//  2. One character lookup under the pointer once the page text is prepared. Target: at most
//     5 % of pdftotext.
//
// Usage: text-drag-bench [WORDS]   (20000 when not given: five operators each)

#include "HeadlessPageView.h"
#include "ToolTiming.h"

#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/PointerEvent.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

#include "BenchPdf.h"

namespace {

constexpr int kColumns = 100;
constexpr double kColumnWidth = 30;
constexpr double kRowHeight = 10;

// One page of `words` words in rows, each word its own BT, Tf, Tm, Tj, ET.
QByteArray pageOfWords(int words, QSizeF *pageSize)
{
    const int rows = (words + kColumns - 1) / kColumns;
    *pageSize = QSizeF(kColumns * kColumnWidth + 40, rows * kRowHeight + 40);
    QByteArray content;
    for (int i = 0; i < words; ++i) {
        const double x = 20 + (i % kColumns) * kColumnWidth;
        const double y = pageSize->height() - 20 - (i / kColumns) * kRowHeight;
        content += "BT /F1 8 Tf 1 0 0 1 " + QByteArray::number(x) + ' ' + QByteArray::number(y) + " Tm (w" +
                   QByteArray::number(i % 1000) + ") Tj ET\n";
    }
    const QList<QByteArray> bodies{
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(pageSize->width()) + ' ' +
            QByteArray::number(pageSize->height()) + "] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    return pdfOf(bodies);
}

std::shared_ptr<RZPDFDocument> openFile(const QString &path)
{
    auto document = RZPDFDocument::create();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !OpenPipeline(document).readFromData(file.readAll(), DocumentType::pdf).opened)
        return nullptr;
    return document;
}

PointerEvent at(const HeadlessPageView &view, QPointF point)
{
    PointerEvent event;
    event.viewPoint = view.viewPointOnPage(0, point);
    event.windowPoint = view.windowPoint(event.viewPoint);
    return event;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int words = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    QTemporaryDir folder;
    QSizeF size;
    const QString path = folder.filePath(QStringLiteral("words.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pageOfWords(words, &size)) < 0)
        return 1;
    file.close();
    const double peerMs = bestToolRun(QStringLiteral("pdftotext"), {path, folder.filePath(QStringLiteral("words.txt"))}, 3);

    // From a word near the top left to one near the bottom right.
    const QPointF from(22, size.height() - 18);
    const QPointF to(size.width() - 30, 22);
    double dragMs = 1e12;
    QString selected;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const auto document = openFile(path);
        if (!document)
            return 1;
        HeadlessPageView view(document, 1, {});
        MouseDispatch dispatch(view);
        dispatch.setPaletteItem(ToolState::selectText);
        dispatch.mouseDown(at(view, from));
        dispatch.mouseDragged(at(view, (from + to) / 2));
        dispatch.mouseUp(at(view, to));
        dragMs = std::min(dragMs, timer.nsecsElapsed() / 1e6);
        selected = dispatch.textSelection().selectedText();
    }
    std::printf("text drag over %d words (%d operators), open included: %.2f ms, %lld characters selected\n", words,
                words * 5, dragMs, qlonglong(selected.size()));

    const auto document = openFile(path);
    HeadlessPageView view(document, 1, {});
    MouseDispatch dispatch(view);
    TextSelection &text = dispatch.textSelection();
    text.charPositionInPage(0, from);
    constexpr int kQuestions = 200;
    QRandomGenerator random(50);
    QElapsedTimer timer;
    timer.start();
    for (int q = 0; q < kQuestions; ++q)
        text.charPositionInPage(0, {random.bounded(size.width()), random.bounded(size.height())});
    const double hitMs = timer.nsecsElapsed() / 1e6 / kQuestions;
    std::printf("character lookup under the pointer, page text prepared: %.4f ms\n", hitMs);

    if (peerMs < 0) {
        std::printf("pdftotext: not available, no ratios\n");
        return 0;
    }
    std::printf("pdftotext of the page: %.2f ms\n", peerMs);
    std::printf("ratio drag / pdftotext: %.3f (target <= 1.5: %s)\n", dragMs / peerMs,
                dragMs / peerMs <= 1.5 ? "met" : "missed");
    std::printf("ratio lookup / pdftotext: %.4f (target <= 0.05: %s)\n", hitMs / peerMs,
                hitMs / peerMs <= 0.05 ? "met" : "missed");
    return 0;
}
