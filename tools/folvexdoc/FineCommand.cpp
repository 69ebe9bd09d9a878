/*
 * Replays pointer and editing steps against the fine-selection tool on one page and saves the
 * result. StepReader hands out the words from left to right and each step takes as many as it
 * needs; points are turned from page into view coordinates before the tool sees them, while undo
 * and redo go to the document's own manager. Steps run as they are read, so an unknown word or a
 * refusal by the view ends the command after earlier steps have run but before the save, and OUT
 * is not written.
 */
#include "DocCommand.h"
#include "HeadlessPageView.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "services/pageview/FineSelectionTool.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QBPDFKit/content/Interactable.h>

using namespace Qt::StringLiterals;

namespace {

const char *const fineUsage = "usage: folvexdoc fine FILE -o OUT --page N STEP... (press X Y [ctrl], drag X Y, "
                              "release X Y, delete, undo, redo)";

// The steps, read one word at a time.
class StepReader
{
public:
    explicit StepReader(QStringList words) : m_words(std::move(words)) {}
    bool atEnd() const { return m_next >= m_words.size(); }
    // Past the end this gives an empty string and does not move, so callers need no test of their
    // own: an empty word fails as a number and as a step.
    QString word() { return atEnd() ? QString() : m_words.at(m_next++); }
    // Moves on only when the word matches, so an optional word can be looked for without losing
    // the step that follows.
    bool takeWord(const QString &expected)
    {
        if (atEnd() || m_words.at(m_next) != expected)
            return false;
        ++m_next;
        return true;
    }
    QPointF point()
    {
        bool xRead = false;
        bool yRead = false;
        // The coordinates are read in two statements because each call moves the reader on. "press
        // 10" with nothing after it fails on y and ends in the usage error.
        const double x = word().toDouble(&xRead);
        const double y = word().toDouble(&yRead);
        if (!xRead || !yRead)
            throw DocUsageError{QString::fromLatin1(fineUsage)};
        return {x, y};
    }

private:
    QStringList m_words;
    qsizetype m_next = 0;
};

void reportSelection(const FineSelectionTool &tool)
{
    const auto selected = tool.selectedInteractable();
    if (!selected) {
        writeLine(u"selected none"_s);
        return;
    }
    // Prints the four edges and not a size, after the kind of the object.
    const QRectF box = selected->bounds();
    writeLine(u"selected %1 %2 %3 %4 %5"_s.arg(FineSelection::kindOf(*selected), twoDecimals(box.left()),
                                                twoDecimals(box.top()), twoDecimals(box.right()),
                                                twoDecimals(box.bottom())));
}

// The page view without a screen, whose refusals end the command.
class RefusingPageView : public HeadlessPageView
{
public:
    using HeadlessPageView::HeadlessPageView;
    // What the view would show as a message becomes an exception, which leaves through the tool
    // and runFine and so skips the save.
    void showMessage(const QString &message) override { throw DocFailure{message}; }
};

// Works the fine-selection tool on one page as the page view would, step by step, then saves.
int runFine(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    if (out.isEmpty() || pageNumber < 1 || arguments.isEmpty())
        throw DocUsageError{QString::fromLatin1(fineUsage)};
    const OpenedDocument opened = openDocument(arguments.takeFirst(), answers);
    // The page range counts from 1 and the view from 0, so page 3 becomes index 2.
    const qsizetype index = chosenPages(*opened.document, pageNumber).front().first - 1;
    RefusingPageView view(opened.document, 1, {});
    FineSelectionTool tool(view, {});
    const auto onPage = [&view, index](QPointF point) { return view.viewPointOnPage(index, point); };
    qbpdf::UndoManager &undo = opened.document->undoManager();

    StepReader steps(arguments);
    while (!steps.atEnd()) {
        const QString step = steps.word();
        if (step == u"press") {
            // The point is read in a statement of its own, since the optional word follows the
            // coordinates and C++ does not fix the order in which the arguments of one call are
            // evaluated.
            const QPointF down = onPage(steps.point());
            // Command shows the outlines of the object under the pointer before the press.
            tool.press(down, steps.takeWord(u"ctrl"_s));
            reportSelection(tool);
        } else if (step == u"drag") {
            // A drag prints nothing; the selection is reported after a press and after a release,
            // when the gesture is complete.
            tool.drag(onPage(steps.point()));
        } else if (step == u"release") {
            tool.release(onPage(steps.point()));
            reportSelection(tool);
        } else if (step == u"delete") {
            tool.deleteSelected();
        } else if (step == u"undo") {
            undo.undo();
        } else if (step == u"redo") {
            undo.redo();
        } else {
            // Reached by a misspelled step and also by a word left over from an earlier one, such
            // as a third number after a point.
            throw DocUsageError{QString::fromLatin1(fineUsage)};
        }
    }
    saveDocument(*opened.document, out);
    return 0;
}

const DocCommand fineCommand("fine", "fine FILE -o OUT --page N STEP...",
                             "selects, moves, resizes and deletes page-content objects as the fine-selection tool",
                             runFine);

} // namespace
