/*
 * Replays a list of steps on the note window of one annotation and prints the window's state after
 * each. A loop takes a step's name from the front of the list and runs it, and the step takes its
 * own values from the same list, so the next name is at the front again. Whether the window's text
 * counts as selected is carried from step to step. The annotation's contents, author and popup are
 * printed once the list is empty, and saving comes last.
 */
#include "DocCommand.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/annotations/RZPDFAnnotation.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/view/notes/NoteWindowModel.h"
#include "services/settings/QBPreferencesManager.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/annotations/QBPDFAnnotationPopup.h>

namespace {

constexpr const char *usage = "note FILE [-o OUT] --page N --index I [--user NAME | --no-name] STEP…";

// Writes the four edges, not a width and height: a rectangle at 10, 20 that is 30 wide and 40 high
// gives 10, 20, 40 and 60.
QString rectText(const QRectF &rect)
{
    return QStringList{twoDecimals(rect.left()), twoDecimals(rect.top()), twoDecimals(rect.right()),
                       twoDecimals(rect.bottom())}
        .join(u' ');
}

void reportWindow(const std::shared_ptr<NoteWindowModel> &window, const RZPDFAnnotation &annotation)
{
    // The caller's pointer keeps the window object alive even when the annotation no longer refers
    // to it, so the test is whether the annotation still has this very window, not whether the
    // pointer is null.
    if (annotation.noteController() != window) {
        writeLine(QStringLiteral("window none"));
        return;
    }
    writeLine(QStringLiteral("window %1 %2").arg(window->isShown() ? u"shown" : u"hidden", rectText(window->frame())));
}

QString takeArgument(QStringList &steps, const QString &step)
{
    if (steps.isEmpty())
        throw DocUsageError{QStringLiteral("%1 needs a value").arg(step)};
    return steps.takeFirst();
}

// Takes x and then y in separate statements, which fixes their order: "move 10 -5" gives (10, -5).
// With one value left, the second takeArgument throws; a value that isn't a number is reported
// only after both are taken.
QPointF takeDelta(QStringList &steps, const QString &step)
{
    bool okX = false, okY = false;
    const double dx = takeArgument(steps, step).toDouble(&okX);
    const double dy = takeArgument(steps, step).toDouble(&okY);
    if (!okX || !okY)
        throw DocUsageError{QStringLiteral("%1 needs two numbers").arg(step)};
    return QPointF(dx, dy);
}

// One step, as the window's controls and keys do it. A window opens with its whole text
// selected (`textSelected`), so the first typing replaces it.
void runStep(const QString &step, QStringList &steps, const std::shared_ptr<NoteWindowModel> &window,
             RZPDFAnnotation &annotation, bool &textSelected)
{
    if (step == u"open") {
        window->toggleByClick();
        // The click toggles, so the flag follows what the window shows afterwards. If the click
        // hid it, the next typing appends instead of replacing.
        textSelected = window->isShown();
    } else if (step == u"type") {
        const QString typed = takeArgument(steps, step);
        // On a note reading "abc", the steps "open", "type x", "type y" set "x" and then "xy",
        // because the first typing clears the flag.
        window->setText(textSelected ? typed : window->noteText() + typed);
        textSelected = false;
    } else if (step == u"move") {
        window->setFrameByUser(NoteWindowModel::movedFrame(window->frame(), takeDelta(steps, step), window->allowedArea()));
    } else if (step == u"resize") {
        window->setFrameByUser(NoteWindowModel::resizedFrame(window->frame(), takeDelta(steps, step), window->allowedArea()));
    } else if (step == u"close" || step == u"escape") {
        window->close();
    } else if (step == u"delete") {
        window->deleteNote();
    } else if (step == u"lock" || step == u"unlock") {
        // Both steps share this branch; the comparison is true for "lock" and false for "unlock".
        annotation.storedForm().setLocked(step == u"lock");
    } else if (step == u"copy") {
        annotation.copy();
    } else if (step == u"contents") {
        window->setContentsFromScript(takeArgument(steps, step));
    } else {
        // Names are checked only when their turn comes, so earlier steps have already run and
        // printed. The exception leaves runNote before its save, so no output file is written.
        throw DocUsageError{QStringLiteral("unknown step %1").arg(step)};
    }
}

// Drives an annotation's note window step by step, printing where the window stands after each
// step and what the annotation holds at the end; with -o saves the result.
int runNote(QStringList arguments, const OpenAnswers &answers)
{
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const QString index = DocArgs::takeOption(arguments, QStringLiteral("--index"));
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const QString user = DocArgs::takeOption(arguments, QStringLiteral("--user"));
    const bool noName = DocArgs::takeFlag(arguments, QStringLiteral("--no-name"));
    // A missing or non-numeric --index converts to 0 and is refused here together with values
    // below 1.
    if (pageNumber == 0 || index.toLongLong() < 1 || arguments.isEmpty())
        throw DocUsageError{QString::fromUtf8(usage)};
    // The options are already out of the list, so the first entry is the file and everything after
    // it belongs to the steps.
    QStringList steps = arguments.mid(1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto page = ImprintArgs::page(*opened.document, pageNumber);
    // The cast yields null for an object on the page that isn't an annotation, which the next
    // check turns into a failure.
    const auto annotation = std::dynamic_pointer_cast<RZPDFAnnotation>(ImprintArgs::imprint(*page, index.toLongLong()));
    if (!annotation || !annotation->pdfAnnotation())
        throw DocFailure{QStringLiteral("Object %1 is not an annotation.").arg(index)};
    NoteWindowModel::Options options;
    // --no-name wins over --user, and the name from the preferences is used only when neither is
    // given.
    options.author = noName ? QString() : !user.isEmpty() ? user : QBPreferencesManager::sharedManager().nameToAddToAnnotation();
    const auto window = NoteWindowModel::controllerFor(annotation, options);
    bool textSelected = false;
    while (!steps.isEmpty()) {
        const QString step = steps.takeFirst();
        runStep(step, steps, window, *annotation, textSelected);
        reportWindow(window, *annotation);
    }
    const auto engine = annotation->pdfAnnotation();
    const auto popup = engine->popup();
    writeLine(QStringLiteral("contents %1").arg(engine->contents()));
    writeLine(QStringLiteral("author %1").arg(engine->title()));
    // A note may have no popup, so the pointer is tested before its place and open state are read.
    writeLine(popup ? QStringLiteral("popup %1 %2").arg(rectText(QRectF(popup->location(), popup->size())),
                                                        popup->isOpen() ? u"open" : u"closed")
                    : QStringLiteral("popup none"));
    writeLine(QStringLiteral("changed %1").arg(window->changeCount()));
    if (!out.isEmpty())
        saveDocument(*opened.document, out);
    return 0;
}

const DocCommand noteCommand("note", usage,
                             "opens, edits, moves, sizes, closes or deletes an annotation's note window, step by step",
                             runNote);

} // namespace
