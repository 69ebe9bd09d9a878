/*
 * Redacts one area of one page, prints how much was removed, and saves the document. The area is a
 * rectangle or a range of characters, turned into a single Redaction::Target. Undo and redo can be
 * run between the redaction and the save, so that the saved file shows their effect. The check for
 * characters left readable comes last, so a failing command may still have written OUT.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/commands/Redaction.h"
#include "model/document/RZPDFDocument.h"

#include <QBPDFKit/support/UndoManager.h>

namespace {

// Removes "--name V1 … Vcount" and returns the numbers; none when absent.
std::optional<QList<double>> takeNumbers(QStringList &arguments, const QString &name, qsizetype count)
{
    const qsizetype at = arguments.indexOf(name);
    if (at < 0)
        return std::nullopt;
    // The last number must be a valid index: with --rect at 1 and four numbers, index 5 has to
    // exist, so five entries are too few.
    if (at + count >= arguments.size())
        throw DocUsageError{QStringLiteral("%1 needs %2 numbers").arg(name).arg(count)};
    QList<double> numbers;
    for (qsizetype i = 1; i <= count; ++i) {
        bool ok = false;
        numbers.append(arguments.at(at + i).toDouble(&ok));
        if (!ok)
            throw DocUsageError{QStringLiteral("%1 needs %2 numbers").arg(name).arg(count)};
    }
    // Name and numbers go in one step, and only after each number was read: five entries for
    // --rect, three for --chars.
    arguments.remove(at, count + 1);
    return numbers;
}

// Redacts a rectangle (PDF user space) or a character range (from 0, both ends included) of
// page N, then undoes or redoes on request, and saves.
int runRedact(QStringList arguments, const OpenAnswers &answers)
{
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const auto rect = takeNumbers(arguments, QStringLiteral("--rect"), 4);
    const auto chars = takeNumbers(arguments, QStringLiteral("--chars"), 2);
    const bool erase = DocArgs::takeFlag(arguments, QStringLiteral("--erase"));
    const bool undo = DocArgs::takeFlag(arguments, QStringLiteral("--undo"));
    const bool redo = DocArgs::takeFlag(arguments, QStringLiteral("--redo"));
    DocArgs::expectPositional(arguments, 1);
    // The comparison is true when both areas are given and when neither is, so exactly one passes.
    if (pageNumber == 0 || out.isEmpty() || bool(rect) == bool(chars))
        throw DocUsageError{QStringLiteral("redact needs --page N, -o OUT and either --rect or --chars")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    // Page indexes count from 0. The empty rectangle and the {0, 0} range are starting values; one
    // of them is replaced below.
    Redaction::Target target{pageNumber - 1, std::nullopt, {0, 0}};
    if (rect) {
        // Any two opposite corners will do: 100 200 50 80 becomes x 50, y 80, width 50, height
        // 120.
        target.rect = QRectF(QPointF((*rect)[0], (*rect)[1]), QPointF((*rect)[2], (*rect)[3])).normalized();
    } else {
        // The numbers were read as doubles, and the conversion drops a fraction: 3.7 becomes 3.
        const auto first = qsizetype((*chars)[0]);
        const auto last = qsizetype((*chars)[1]);
        // Stored as start and length, with the ends in either order: 9 4 gives start 4 and length
        // 6, and 4 4 gives one character.
        target.chars = {std::min(first, last), std::abs(last - first) + 1};
    }
    Redaction redaction(opened.document);
    const auto outcome = redaction.redact({target}, erase ? Redaction::Mode::erase : Redaction::Mode::block);
    // The outcome holds either a message saying why nothing could be done or the counts; std::get
    // below would throw if the message were not dealt with first.
    if (const auto *message = std::get_if<QString>(&outcome))
        throw DocFailure{*message};
    const auto &result = std::get<Redaction::Result>(outcome);
    writeLine(QStringLiteral("cleared %1").arg(result.cleared));
    writeLine(QStringLiteral("boxes %1").arg(result.boxes));
    writeLine(QStringLiteral("images %1").arg(result.images));
    writeLine(QStringLiteral("paths %1").arg(result.paths));
    qbpdf::UndoManager &manager = opened.document->undoManager();
    // Printed before undo runs, since undoing changes which action comes next.
    writeLine(QStringLiteral("undo ") + manager.undoActionName());
    // Redo needs something undone, so --redo alone undoes first and ends with the redaction
    // applied again. --undo alone saves the document with the redaction taken back.
    if (undo || redo)
        manager.undo();
    if (redo)
        manager.redo();
    saveDocument(*opened.document, out);
    // What was redacted is saved, but characters left readable fail the command.
    if (const auto left = Redaction::notRemovedMessage({target}, result))
        throw DocFailure{*left};
    return 0;
}

const DocCommand redactCommand("redact",
                               "redact FILE -o OUT --page N (--rect X0 Y0 X1 Y1 | --chars S E) [--erase] [--undo] [--redo]",
                               "removes text, image pixels and paths under boxes from the page content, then saves",
                               runRedact, DocCommand::Needs::Gui);

} // namespace
