// Undo and redo of 1,000 mixed edits on one page, through the page view's own model code, against
// applying them: rectangles drawn with the rectangle tool and moved with the object tool, objects
// deleted, words typed into a text box, and page-content paths moved with the fine selection. All
// register on the document's one undo manager. Target: every undo and redo step at most 2 ms.
// The heap the history holds is measured on a small page and on one with 50 times its content:
// the history holds the edits' own data, so its size must not follow the page's.
//
// Given files, the same mix runs on the first page of each too, its content moves taking up to
// ten of the page's own content groups.
//
// Usage: undo-bench [EDITS] [FILE...]   (1000 edits when not given)

#include "HeadlessPageView.h"
#include "ThreadCpuTime.h"

#include "model/commands/ObjectEditCommands.h"
#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFProxyImageImprint.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/imprints/text/TextEditSession.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/PageObjectEdits.h"
#include "model/view/editing/PointerEvent.h"
#include "services/pageview/FineSelection.h"

#include <QBPDFKit/content/Interactable.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>

#include <malloc.h>

#include <algorithm>
#include <cstdio>

#include "BenchPdf.h"

namespace {

constexpr QSizeF kPageSize(612, 792);
// Page-content squares the fine selection moves, in a row along the bottom.
constexpr int kContentSquares = 10;
constexpr double kSquareSide = 20;

QPointF squareCentre(int i)
{
    return {40 + i * 50 + kSquareSide / 2, 40 + kSquareSide / 2};
}

QList<QPointF> squareCentres()
{
    QList<QPointF> centres;
    for (int i = 0; i < kContentSquares; ++i)
        centres.append(squareCentre(i));
    return centres;
}

// Up to ten points of a page's own content, each on a different group, from a grid over it.
QList<QPointF> contentPoints(QBPDFPage &page)
{
    QList<QPointF> points;
    QList<QRectF> taken;
    const QRectF box = page.mediaBox();
    for (int y = 1; y < 20 && points.size() < kContentSquares; ++y)
        for (int x = 1; x < 20 && points.size() < kContentSquares; ++x) {
            const QPointF at(box.left() + box.width() * x / 20, box.top() + box.height() * y / 20);
            const auto found = page.interactable(at);
            if (!found || taken.contains(found->bounds()))
                continue;
            taken.append(found->bounds());
            points.append(at);
        }
    return points;
}

// A page of squares along its bottom and `textLines` lines of text above them.
QByteArray pageWithContent(int textLines)
{
    QByteArray content;
    for (int i = 0; i < kContentSquares; ++i)
        content += "q 0 0 1 rg " + QByteArray::number(40 + i * 50) + " 40 20 20 re f Q\n";
    for (int line = 0; line < textLines; ++line)
        content += "BT /F1 6 Tf 1 0 0 1 40 " + QByteArray::number(100 + (line % 100) * 6.5) +
                   " Tm (The quick brown fox jumps over the lazy dog, line " + QByteArray::number(line) +
                   ") Tj ET\n";
    const QList<QByteArray> bodies{
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
        "/Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    return pdfOf(bodies);
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// The time of one step, on the clock and in the main thread's own processor time: a busy machine
// lengthens the first by whole scheduling slices, not the second.
class Stopwatch
{
public:
    Stopwatch() : m_cpuStart(threadCpuMilliseconds()) { m_wall.start(); }
    double wallMs() const { return m_wall.nsecsElapsed() / 1e6; }
    double cpuMs() const { return threadCpuMilliseconds() - m_cpuStart; }

private:
    QElapsedTimer m_wall;
    double m_cpuStart;
};

struct Times
{
    QList<double> ms;
    QList<double> cpuMs;
    void add(const Stopwatch &step)
    {
        ms.append(step.wallMs());
        cpuMs.append(step.cpuMs());
    }
    double median() const
    {
        QList<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted.isEmpty() ? 0 : sorted.at(sorted.size() / 2);
    }
    double max() const { return ms.isEmpty() ? 0 : *std::max_element(ms.cbegin(), ms.cend()); }
    qsizetype over(double limit) const { return countOver(ms, limit); }
    qsizetype cpuOver(double limit) const { return countOver(cpuMs, limit); }
    void print(const char *what) const
    {
        std::printf("  %-6s median %.3f ms, max %.3f ms, %lld of %lld over 2 ms (%lld in processor time, max %.3f ms)\n",
                    what, median(), max(), qlonglong(over(2.0)), qlonglong(ms.size()), qlonglong(cpuOver(2.0)),
                    cpuMs.isEmpty() ? 0 : *std::max_element(cpuMs.cbegin(), cpuMs.cend()));
    }

private:
    static qsizetype countOver(const QList<double> &times, double limit)
    {
        return std::count_if(times.cbegin(), times.cend(), [limit](double each) { return each > limit; });
    }
};

constexpr const char *kKinds[] = {"draw", "move", "type", "content", "delete"};

struct Result
{
    Times apply, undo, redo;
    // The engine document's bytes before the edits, after them, and after undoing them.
    qsizetype fileBefore = 0, fileAfter = 0, fileUndone = 0;
    // Each direction by the kind of edit (the step of edit i is undone (edits - 1 - i)th).
    Times applyByKind[5], undoByKind[5], redoByKind[5];
    QString mismatch;
    size_t historyBytes = 0;
    // How many of the page's content groups the content moves take.
    qsizetype contentGroups = 0;
    bool restored = false;
    bool redone = false;
};

class Editor
{
public:
    Editor(const std::shared_ptr<RZPDFDocument> &document, QList<QPointF> contentPoints)
        : m_document(document),
          m_contentPoints(std::move(contentPoints)),
          m_offsets(m_contentPoints.size()),
          m_page(document->pageAtIndex(0)),
          m_view(document, 1, {}),
          m_dispatch(m_view),
          m_objects(m_view, m_dispatch.selection(), m_dispatch.toolState()),
          m_fine(FineSelection::create(document, PageContentUpdates(document)))
    {
        m_fine->setEditingPage(m_page);
        m_page->imprints();
        auto text = RZPDFTextImprint::newTextStorage();
        QTextCursor(text.get()).insertText(QStringLiteral("Notes:"));
        m_box = RZPDFTextImprint::imprintWithTextStorage(std::move(text), m_page);
        // One line that grows to the right, clear of where the rectangles are drawn.
        m_box->setWrap(false);
        m_box->geometry().setRectControlPointsOrigin({40, 740}, {200, 760}, 0);
        PageObjectEdits::addItems(document->undoManager(), m_page, {m_box}, nullptr);
    }

    // Edit `i` of the mix.
    void edit(int i)
    {
        switch (i % 5) {
        case 0: return drawRectangle(i);
        case 1: return moveNewest();
        case 2: return type(i);
        case 3: return moveContentSquare(i);
        default: return deleteNewest();
        }
    }
    QString text() const { return m_box->textStorage().toPlainText(); }
    // The page's objects, without the stand-ins for its own content pictures (made as a content
    // move first reaches a picture and kept; content() covers the pictures themselves).
    qsizetype objects() const
    {
        const auto &imprints = *m_page->imprints();
        return std::count_if(imprints.cbegin(), imprints.cend(), [](const std::shared_ptr<RZPDFImprint> &each) {
            return !std::dynamic_pointer_cast<RZPDFProxyImageImprint>(each);
        });
    }
    // Where the page content draws its squares (an undone move writes a move back, not the
    // old bytes).
    QString content() const
    {
        QString boxes;
        for (qsizetype i = 0; i < m_contentPoints.size(); ++i) {
            const auto square = m_page->pdfPage()->interactable(m_contentPoints.at(i) + m_offsets.at(i));
            const QRectF b = square ? square->bounds() : QRectF();
            boxes += QStringLiteral("%1 %2 %3 %4;").arg(b.x(), 0, 'f', 1).arg(b.y(), 0, 'f', 1).arg(b.width(), 0, 'f', 1).arg(b.height(), 0, 'f', 1);
        }
        return boxes;
    }

private:
    PointerEvent at(QPointF point) const
    {
        PointerEvent event;
        event.viewPoint = m_view.viewPointOnPage(0, point);
        event.windowPoint = m_view.windowPoint(event.viewPoint);
        return event;
    }
    void drag(QPointF from, QPointF to)
    {
        m_dispatch.mouseDown(at(from));
        m_dispatch.mouseDragged(at((from + to) / 2));
        m_dispatch.mouseUp(at(to));
    }
    // A rectangle drawn out with its tool; the tool then selects it.
    void drawRectangle(int i)
    {
        m_dispatch.setPaletteItem(ToolState::rectangleShape);
        const QPointF from(60 + (i / 5 % 20) * 20, 300 + (i / 100 % 10) * 20);
        drag(from, from + QPointF(15, 12));
    }
    // The selected rectangle dragged by the object tool.
    void moveNewest()
    {
        m_dispatch.setPaletteItemSelects();
        const auto &items = m_dispatch.selection().items();
        if (items.isEmpty())
            return;
        const QPointF centre = items.first()->geometry().drawnBounds().center();
        drag(centre, centre + QPointF(3, 2));
    }
    void type(int i)
    {
        TextEditSession session(m_box);
        const int end = int(m_box->textStorage().characterCount()) - 1;
        session.setSelection(end, end);
        session.insertText(QStringLiteral(" word%1").arg(i));
    }
    void moveContentSquare(int i)
    {
        if (m_contentPoints.isEmpty())
            return;
        const qsizetype square = i / 5 % m_contentPoints.size();
        const auto interactable = m_page->pdfPage()->interactable(m_contentPoints.at(square) + m_offsets[square]);
        if (!interactable)
            return;
        const QPointF by = (i / 50) % 2 ? QPointF(-1, 1) : QPointF(1, -1);
        m_fine->position(m_page, interactable, interactable->bounds().translated(by));
        m_offsets[square] += by;
    }
    // As the window's Delete does it.
    void deleteNewest() { m_objects.deleteSelection(); }

    std::shared_ptr<RZPDFDocument> m_document;
    std::shared_ptr<RZPDFPage> m_page;
    HeadlessPageView m_view;
    MouseDispatch m_dispatch;
    ObjectEditCommands m_objects;
    std::shared_ptr<FineSelection> m_fine;
    std::shared_ptr<RZPDFTextImprint> m_box;
    const QList<QPointF> m_contentPoints;
    // How far each content group has been moved.
    QList<QPointF> m_offsets;
};

// The mix on the first page of `pdf`; content moves on the squares of the bench's own page, else
// on the page's own groups.
Result run(int edits, const QByteArray &pdf, bool ownPage)
{
    Result result;
    auto document = RZPDFDocument::create();
    if (!OpenPipeline(document).readFromData(pdf, DocumentType::pdf).opened || document->pageCount() == 0) {
        result.mismatch = QStringLiteral("not opened");
        return result;
    }
    const auto page = document->pageAtIndex(0);
    const QList<QPointF> groups = ownPage ? squareCentres() : contentPoints(*page->pdfPage());
    result.contentGroups = groups.size();
    Editor editor(document, groups);
    qbpdf::UndoManager &undo = document->undoManager();
    undo.removeAllActions();
    const QString textBefore = editor.text();
    const qsizetype objectsBefore = editor.objects();
    const QString contentBefore = editor.content();
    const auto fileSize = [&document] {
        const auto bytes = document->pdfDocument()->dataRepresentation();
        return bytes ? bytes->size() : 0;
    };
    result.fileBefore = fileSize();
    for (int i = 0; i < edits; ++i) {
        const Stopwatch timer;
        editor.edit(i);
        result.apply.add(timer);

        result.applyByKind[i % 5].add(timer);
    }
    const QString textAfter = editor.text();
    const qsizetype objectsAfter = editor.objects();
    const QString contentAfter = editor.content();
    result.fileAfter = fileSize();
    for (int i = edits - 1; undo.canUndo(); --i) {
        const Stopwatch timer;
        undo.undo();
        result.undo.add(timer);
        result.undoByKind[(i % 5 + 5) % 5].add(timer);
    }
    result.fileUndone = fileSize();
    result.restored = editor.text() == textBefore && editor.objects() == objectsBefore
        && editor.content() == contentBefore;
    if (!result.restored)
        result.mismatch = QStringLiteral("text %1, objects %2 of %3, content %4")
                              .arg(editor.text() == textBefore ? QStringLiteral("same") : editor.text().left(60))
                              .arg(editor.objects())
                              .arg(objectsBefore)
                              .arg(editor.content() == contentBefore ? QStringLiteral("same") : QStringLiteral("differs"));
    for (int i = 0; undo.canRedo(); ++i) {
        const Stopwatch timer;
        undo.redo();
        result.redo.add(timer);
        result.redoByKind[i % 5].add(timer);
    }
    result.redone = editor.text() == textAfter && editor.objects() == objectsAfter
        && editor.content() == contentAfter;
    const size_t heapWithHistory = heapInUse();
    undo.removeAllActions();
    malloc_trim(0);
    const size_t heapWithout = heapInUse();
    result.historyBytes = heapWithHistory > heapWithout ? heapWithHistory - heapWithout : 0;
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Text boxes lay out their text with the application's fonts.
    QGuiApplication application(argc, argv);
    const int edits = argc > 1 ? std::max(5, std::atoi(argv[1])) : 1000;
    QList<std::pair<QString, QByteArray>> pages;
    for (const int lines : {20, 1000})
        pages.append({QStringLiteral("a page of %1 text lines").arg(lines), pageWithContent(lines)});
    for (int i = 2; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (file.open(QIODevice::ReadOnly))
            pages.append({QFileInfo(file).fileName(), file.readAll()});
        else
            std::printf("%s: cannot be read\n", argv[i]);
    }
    for (qsizetype at = 0; at < pages.size(); ++at) {
        const auto &[name, pdf] = pages.at(at);
        const Result result = run(edits, pdf, at < 2);
        std::printf("%d mixed edits on %s:\n", edits, qPrintable(name));
        if (result.mismatch == u"not opened") {
            std::printf("  not opened\n");
            continue;
        }
        std::printf("  content moves on %lld groups of the page\n", qlonglong(result.contentGroups));
        result.apply.print("apply");
        result.undo.print("undo");
        result.redo.print("redo");
        for (int kind = 0; kind < 5; ++kind)
            std::printf("    %-8s apply max %.3f, undo median %.3f max %.3f, redo median %.3f max %.3f ms\n",
                        kKinds[kind], result.applyByKind[kind].max(), result.undoByKind[kind].median(),
                        result.undoByKind[kind].max(), result.redoByKind[kind].median(),
                        result.redoByKind[kind].max());
        std::printf("  undo all restores the page: %s; redo all brings the edits back: %s\n",
                    result.restored ? "yes" : qPrintable(QStringLiteral("NO (") + result.mismatch + u')'),
                    result.redone ? "yes" : "NO");
        std::printf("  engine document: %lld bytes, %lld after the edits, %lld after undoing them\n",
                    qlonglong(result.fileBefore), qlonglong(result.fileAfter), qlonglong(result.fileUndone));
        std::printf("  heap held by the history: %.1f KB (%.0f bytes an edit)\n", result.historyBytes / 1024.0,
                    double(result.historyBytes) / edits);
        const bool met = result.undo.over(2.0) == 0 && result.redo.over(2.0) == 0;
        const bool metInProcessorTime = result.undo.cpuOver(2.0) == 0 && result.redo.cpuOver(2.0) == 0;
        std::printf("  target every step <= 2 ms: %s (in processor time: %s)\n", met ? "met" : "missed",
                    metInProcessorTime ? "met" : "missed");
    }
    return 0;
}
