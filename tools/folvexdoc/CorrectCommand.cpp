/*
 * Corrects a run of characters on one page through TextCorrection, then optionally exercises undo
 * and redo, prints the resulting text and saves. The steps share the document's undo manager: the
 * correction comes first, then the cycles, then the single undo. The text is read and the file
 * written last, so both show the state those steps left behind.
 */
#include "DocCommand.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/commands/TextCorrection.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

namespace {

// Replaces characters S to E (from 0, both included) of page N in the content, as the find
// window's replace (--replace) or the OCR correction (--ocr) does, or turns their lines into a
// text box as Correct Text does (--lines: prints object PAGE INDEX TEXT); --undo takes it back,
// --cycles K undoes and redoes it K times. Prints the page's text afterwards.
int runCorrect(QStringList arguments, const OpenAnswers &answers)
{
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const auto chars = ImprintArgs::takePair(arguments, QStringLiteral("--chars"));
    // Presence is noted before the value is taken out, because takeOption returns an empty string
    // both for a missing option and for an empty value. This way --replace with an empty text
    // still counts as given.
    const bool hasReplace = arguments.contains(QStringLiteral("--replace"));
    const QString replace = DocArgs::takeOption(arguments, QStringLiteral("--replace"));
    const bool hasOcr = arguments.contains(QStringLiteral("--ocr"));
    const QString ocr = DocArgs::takeOption(arguments, QStringLiteral("--ocr"));
    const bool lines = DocArgs::takeFlag(arguments, QStringLiteral("--lines"));
    const bool undo = DocArgs::takeFlag(arguments, QStringLiteral("--undo"));
    const auto cycles = ImprintArgs::takeNumber(arguments, QStringLiteral("--cycles"));
    DocArgs::expectPositional(arguments, 1);
    // The three flags are added as numbers so that exactly one way of correcting is accepted: none
    // gives 0 and two give 2, and both are refused.
    if (pageNumber == 0 || out.isEmpty() || !chars || int(hasReplace) + int(hasOcr) + int(lines) != 1)
        throw DocUsageError{
            QStringLiteral("correct needs --page N, --chars S E, -o OUT and --replace T, --ocr T or --lines")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    // The two ends may come in either order. For 9 5, first is 5 and last is 9, and the range
    // below starts at 5 with a length of 9 - 5 + 1 = 5.
    const auto first = qsizetype(std::min(chars->x(), chars->y()));
    const auto last = qsizetype(std::max(chars->x(), chars->y()));
    TextCorrection correction(opened.document);
    const qbpdf::Range range{first, last - first + 1};
    // The page index counts from 0, while --page counts from 1. A returned text is the reason for
    // refusing, and the command then stops before anything is saved.
    const auto refusal = lines ? correction.correctLines(pageNumber - 1, range)
                               : correction.correct(pageNumber - 1, range, hasReplace ? replace : ocr,
                                                    hasReplace ? TextCorrection::Kind::replace
                                                               : TextCorrection::Kind::ocrText);
    if (refusal)
        throw DocFailure{*refusal};
    if (const auto box = correction.correctedBox()) {
        const auto page = opened.document->pageAtIndex(pageNumber - 1);
        // The object's position is printed counting from 1, hence the added 1.
        writeLine(QStringLiteral("object %1 %2 %3").arg(pageNumber).arg(page->imprints()->indexOf(box) + 1)
                      .arg(box->searchStringRep().simplified()));
    }
    qbpdf::UndoManager &manager = opened.document->undoManager();
    // Each cycle ends with a redo, so the correction is in place again afterwards and --undo has
    // that one step to take back. Without --cycles the loop does not run.
    for (qint64 cycle = 0; cycle < qint64(cycles.value_or(0)); ++cycle) {
        manager.undo();
        manager.redo();
    }
    if (undo)
        manager.undo();
    const auto pdfPage = opened.document->pageAtIndex(pageNumber - 1)->pdfPage();
    pdfPage->prepareForSelection();
    writeLine(QStringLiteral("text ") + pdfPage->pageString().simplified());
    saveDocument(*opened.document, out);
    return 0;
}

const DocCommand correctCommand("correct",
                                "correct FILE -o OUT --page N --chars S E (--replace T | --ocr T | --lines) [--undo] [--cycles K]",
                                "replaces characters of the page text in the content as one undoable step, then saves",
                                runCorrect, DocCommand::Needs::Gui);

} // namespace
