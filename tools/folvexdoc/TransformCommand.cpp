/*
 * Applies a move, turn or scale to one page object, once or many times, going through the same
 * calls as a mouse drag, and saves the result. runTransform builds a single step matrix from the
 * arguments; for each pass aboutCenter places it around the object's present centre and dragStep
 * applies it. Many passes, optionally forward and back, show how small errors add up over repeated
 * drags.
 */
#include "DocCommand.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"

#include <QTransform>

namespace {

// One step as the page view makes it: moved while dragged, then fixed as the drag ends.
void dragStep(RZPDFImprint &imprint, const QTransform &step)
{
    imprint.setDragType(1);
    imprint.geometry().transform(step);
    imprint.setDragType(0);
    imprint.geometry().fixTransform();
}

// The step about the object's centre (a move is the same anywhere).
QTransform aboutCenter(const RZPDFImprint &imprint, const QTransform &step)
{
    const QPointF c = imprint.geometry().centerPoint();
    // QTransform products apply from left to right: the centre goes to the origin, the step acts,
    // and the centre goes back. With centre (100, 50) and a scale of 2, the point (110, 50)
    // becomes (10, 0), then (20, 0), then (120, 50).
    return QTransform::fromTranslate(-c.x(), -c.y()) * step * QTransform::fromTranslate(c.x(), c.y());
}

int runTransform(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const auto index = ImprintArgs::takeNumber(arguments, QStringLiteral("--index"));
    const auto move = ImprintArgs::takePair(arguments, QStringLiteral("--move"));
    const auto rotate = ImprintArgs::takeNumber(arguments, QStringLiteral("--rotate"));
    const auto scale = ImprintArgs::takePair(arguments, QStringLiteral("--scale"));
    const double repeat = ImprintArgs::takeNumber(arguments, QStringLiteral("--repeat")).value_or(1);
    const bool backAndForth = DocArgs::takeFlag(arguments, QStringLiteral("--back-and-forth"));
    DocArgs::expectPositional(arguments, 1);
    // Adding the three as 0 or 1 demands exactly one of them, which is why the last case of `step`
    // below can use `scale` without testing it.
    if (out.isEmpty() || pageNumber == 0 || !index || int(bool(move)) + int(bool(rotate)) + int(bool(scale)) != 1)
        throw DocUsageError{
            QStringLiteral("transform needs -o OUT, --page N, --index I and one of --move, --rotate, --scale")};
    // A zero factor would give a matrix without an inverse, which --back-and-forth needs.
    if (repeat < 1 || repeat > 100000 || (scale && (scale->x() == 0 || scale->y() == 0)))
        throw DocUsageError{QStringLiteral("--repeat needs 1 to 100000 and --scale non-zero factors")};

    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto imprint = ImprintArgs::imprint(*ImprintArgs::page(*opened.document, pageNumber), qsizetype(*index));
    const QTransform step = move ? QTransform::fromTranslate(move->x(), move->y())
        : rotate                 ? QTransform().rotate(*rotate)
                                 : QTransform::fromScale(scale->x(), scale->y());
    // A fractional count is cut off: --repeat 2.5 makes two passes.
    for (qsizetype i = 0; i < qsizetype(repeat); ++i) {
        // Passes count from 0 and the odd ones use the inverse, so an even count pairs each step
        // with its inverse and an odd count ends on a forward step.
        const bool back = backAndForth && i % 2 == 1;
        // The centre is read again in each pass because the pass before may have moved it.
        dragStep(*imprint, aboutCenter(*imprint, back ? step.inverted() : step));
    }
    saveDocument(*opened.document, out);
    return 0;
}

const DocCommand transformCommand(
    "transform",
    "transform FILE -o OUT --page N --index I (--move DX DY | --rotate DEG | --scale SX SY) [--repeat K] "
    "[--back-and-forth]",
    "moves, turns or scales a page object as drags do", runTransform, DocCommand::Needs::Gui);

} // namespace
