// A text drag selection with the text tool, as the page view runs it, against pdftotext of the
// same page:
//  1. Opening the document, a press in one corner of the page, a drag in steps to the opposite
//     corner with the highlight drawn again where each step marked it, and the release (the press prepares the
//     page text). Runs alternate with pdftotext -f N -l N; medians. Target: at most 1.5 times
//     pdftotext.
//  2. One character lookup under the pointer once the page text is prepared. Target: at most
//     5 % of pdftotext.
//
// Usage: text-drag-bench [WORDS]        a page of WORDS words, five operators each (20000)
//        text-drag-bench FILE [PAGE]    page PAGE (1-based, 1 when not given) of a PDF file

#include "HeadlessPageView.h"

#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/PointerEvent.h"
#include "model/view/editing/SelectionPainter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "BenchPdf.h"

namespace {

constexpr int kColumns = 100;
constexpr double kColumnWidth = 30;
constexpr double kRowHeight = 10;
// Mouse moves between the press and the release, each followed by a redraw of the highlight.
constexpr int kDragSteps = 40;
// Timed runs of each side.
constexpr int kRuns = 7;
// The highlight is drawn into an image of about this many pixels a side, as a window would.
constexpr double kCanvasSide = 1200;

// One page of `words` words in rows, each word its own BT, Tf, Tm, Tj, ET.
QByteArray pageOfWords(int words)
{
    const int rows = (words + kColumns - 1) / kColumns;
    const QSizeF pageSize(kColumns * kColumnWidth + 40, rows * kRowHeight + 40);
    QByteArray content;
    for (int i = 0; i < words; ++i) {
        const double x = 20 + (i % kColumns) * kColumnWidth;
        const double y = pageSize.height() - 20 - (i / kColumns) * kRowHeight;
        content += "BT /F1 8 Tf 1 0 0 1 " + QByteArray::number(x) + ' ' + QByteArray::number(y) + " Tm (w" +
                   QByteArray::number(i % 1000) + ") Tj ET\n";
    }
    const QList<QByteArray> bodies{
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(pageSize.width()) + ' ' +
            QByteArray::number(pageSize.height()) + "] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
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

PointerEvent at(const HeadlessPageView &view, int page, QPointF point)
{
    PointerEvent event;
    event.viewPoint = view.viewPointOnPage(page, point);
    event.windowPoint = view.windowPoint(event.viewPoint);
    return event;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

struct Drag
{
    double ms = -1;
    qsizetype selected = 0;
};

// The headless view keeping what a step marks for redrawing, which the window's selection layer
// then draws again (everything after a press or a release).
class RedrawingView : public HeadlessPageView
{
public:
    using HeadlessPageView::HeadlessPageView;
    void setNeedsDisplayInPageRect(qsizetype, const QRectF &rect) override
    {
        m_marked = m_marked.isNull() ? rect : m_marked.united(rect);
    }
    void setNeedsDisplay() override { m_marked = QRectF(-1e9, -1e9, 2e9, 2e9); }
    // Draws the selection where it was marked, as the window's paint event does, clipped.
    void redraw(QPainter &painter, const MouseDispatch &dispatch, int page, float zoom)
    {
        if (m_marked.isNull())
            return;
        painter.save();
        painter.setClipRect(m_marked.adjusted(-2, -2, 2, 2));
        SelectionPainter::drawPage(painter, dispatch, page, zoom, {});
        painter.restore();
        m_marked = {};
    }

private:
    QRectF m_marked;
};

// The window's drag: press, moves each followed by drawing what it marked, release.
Drag timedDrag(const QString &path, int page)
{
    QElapsedTimer timer;
    timer.start();
    const auto document = openFile(path);
    if (!document || page >= document->pageCount())
        return {};
    RedrawingView view(document, 1, {});
    MouseDispatch dispatch(view);
    dispatch.setPaletteItem(ToolState::selectText);
    const QRectF bounds = document->pageAtIndex(page)->bounds();
    const QPointF from(bounds.left() + 2, bounds.bottom() - 2);
    const QPointF to(bounds.right() - 2, bounds.top() + 2);
    const double scale = kCanvasSide / std::max(bounds.width(), bounds.height());
    QImage canvas(QSize(int(bounds.width() * scale) + 1, int(bounds.height() * scale) + 1),
                  QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    // Page space is y up.
    painter.setTransform(QTransform::fromTranslate(-bounds.left(), -bounds.bottom()) * QTransform::fromScale(scale, -scale));
    dispatch.mouseDown(at(view, page, from));
    view.setNeedsDisplay();
    view.redraw(painter, dispatch, page, float(scale));
    for (int step = 1; step <= kDragSteps; ++step) {
        dispatch.mouseDragged(at(view, page, from + (to - from) * step / (kDragSteps + 1)));
        view.redraw(painter, dispatch, page, float(scale));
    }
    dispatch.mouseUp(at(view, page, to));
    view.setNeedsDisplay();
    view.redraw(painter, dispatch, page, float(scale));
    painter.end();
    return {timer.nsecsElapsed() / 1e6, dispatch.textSelection().selectedText().size()};
}

// Milliseconds of one pdftotext run on the page; -1 when it fails.
double timedPeer(const QString &path, int page, const QString &out)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    const QString number = QString::number(page + 1);
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), number, QStringLiteral("-l"), number, path, out});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTemporaryDir folder;
    const QString argument = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    bool isCount = false;
    const int words = argument.isEmpty() ? 20000 : argument.toInt(&isCount);
    QString path = argument;
    int page = argc > 2 ? std::max(1, std::atoi(argv[2])) - 1 : 0;
    if (argument.isEmpty() || isCount) {
        path = folder.filePath(QStringLiteral("words.pdf"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(pageOfWords(std::max(1, words))) < 0)
            return 1;
        page = 0;
        std::printf("page of %d words (%d operators)\n", words, words * 5);
    } else {
        std::printf("%s, page %d\n", qPrintable(path), page + 1);
    }

    const QString out = folder.filePath(QStringLiteral("page.txt"));
    QList<double> drags, peers;
    Drag drag;
    for (int run = 0; run < kRuns; ++run) {
        peers.append(timedPeer(path, page, out));
        drag = timedDrag(path, page);
        if (drag.ms < 0) {
            std::printf("the document or its page could not be opened\n");
            return 1;
        }
        drags.append(drag.ms);
    }
    const double dragMs = median(drags);
    std::printf("text drag (open, press, %d moves each redrawn, release): median %.2f ms, %lld characters selected\n",
                kDragSteps, dragMs, qlonglong(drag.selected));

    const auto document = openFile(path);
    HeadlessPageView view(document, 1, {});
    MouseDispatch dispatch(view);
    TextSelection &text = dispatch.textSelection();
    const QRectF bounds = document->pageAtIndex(page)->bounds();
    text.charPositionInPage(page, bounds.center());
    constexpr int kQuestions = 200;
    QRandomGenerator random(50);
    QElapsedTimer timer;
    timer.start();
    for (int q = 0; q < kQuestions; ++q)
        text.charPositionInPage(page, {bounds.left() + random.bounded(bounds.width()),
                                       bounds.top() + random.bounded(bounds.height())});
    const double hitMs = timer.nsecsElapsed() / 1e6 / kQuestions;
    std::printf("character lookup under the pointer, page text prepared: %.4f ms\n", hitMs);

    if (std::any_of(peers.cbegin(), peers.cend(), [](double ms) { return ms < 0; })) {
        std::printf("pdftotext: not available or failed, no ratios\n");
        return 0;
    }
    const double peerMs = median(peers);
    std::printf("pdftotext -f %d -l %d: median %.2f ms\n", page + 1, page + 1, peerMs);
    std::printf("ratio drag / pdftotext: %.3f (target <= 1.5: %s)\n", dragMs / peerMs,
                dragMs / peerMs <= 1.5 ? "met" : "missed");
    std::printf("ratio lookup / pdftotext: %.4f (target <= 0.05: %s)\n", hitMs / peerMs,
                hitMs / peerMs <= 0.05 ? "met" : "missed");
    return 0;
}
