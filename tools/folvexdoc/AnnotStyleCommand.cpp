/*
 * Applies a list of edit steps to one annotation that is already on a page, saves the document and
 * prints the resulting state. The words after the input file form a queue: runStep takes a step
 * name, and that step takes its own values from the front, so names and values stay in line only
 * if each step removes exactly what belongs to it. styledAt wraps the annotation in a Styled,
 * which lets the steps and the report treat drawn annotations and text boxes alike. An unknown
 * step or a bad value throws before the save, so earlier steps of that run are not written either.
 */
#include "DocCommand.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/annotations/RZPDFAnnotationCallout.h"
#include "model/annotations/RZPDFAnnotationDrawn.h"
#include "model/annotations/RZPDFAnnotationLine.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/PageObjectEdits.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

#include <QTransform>

#include <functional>

namespace {

// Used both for the usage error and for the command's help. It holds a character outside ASCII,
// hence the fromUtf8 where it becomes a QString.
constexpr const char *usage = "annot-style FILE -o OUT --page N --index I STEP…";

// Removes and returns the front of the queue. The step name is only for the message when the queue
// has run out.
QString takeValue(QStringList &steps, const QString &step)
{
    if (steps.isEmpty())
        throw DocUsageError{QStringLiteral("%1 needs a value").arg(step)};
    return steps.takeFirst();
}

// Splits a comma-separated value into numbers. A count above 0 demands exactly that many, and 0
// accepts any number of them, as dash patterns need.
QList<double> numbers(const QString &text, qsizetype count, const QString &step)
{
    QList<double> values;
    for (const QString &part : text.split(u',')) {
        bool ok = false;
        values.append(part.toDouble(&ok));
        if (!ok)
            throw DocUsageError{QStringLiteral("%1 needs numbers").arg(step)};
    }
    if (count > 0 && values.size() != count)
        throw DocUsageError{QStringLiteral("%1 needs %2 numbers").arg(step).arg(count)};
    return values;
}

// "none" gives nullopt, which clears the colour; anything else must be four numbers, such as
// "1,0,0,1" for opaque red.
std::optional<QBPDFColor> colorValue(const QString &text, const QString &step)
{
    if (text == u"none")
        return std::nullopt;
    const QList<double> rgba = numbers(text, 4, step);
    return QBPDFColor::colorWithRed(rgba[0], rgba[1], rgba[2], rgba[3]);
}

// The counterpart of colorValue: the same order of parts and the same word for no colour.
QString colorText(const std::optional<QBPDFColor> &color)
{
    if (!color)
        return QStringLiteral("none");
    return QStringList{twoDecimals(color->red()), twoDecimals(color->green()), twoDecimals(color->blue()),
                       twoDecimals(color->alpha())}
        .join(u',');
}

// What the steps reach of a drawn annotation or a text box, both of which keep colours, width
// and dash in their engine annotation under the same names.
struct Styled
{
    // The same object that the functions below hold, kept as the base type for moving, reshaping
    // and casting to a particular kind.
    std::shared_ptr<RZPDFImprint> object;
    std::function<std::optional<QBPDFColor>()> color, fill;
    std::function<void(const std::optional<QBPDFColor> &)> setColor, setFill;
    std::function<double()> width;
    std::function<void(double)> setWidth;
    std::function<void(const QList<double> &)> setDash;
};

// A template because both kinds offer these calls under the same names. The lambdas hold a shared
// pointer, so the object lives as long as the Styled. The initialisers must follow the order of
// the struct's members: swapping the stroke and fill functions would still compile.
template <class Kind>
Styled styledOf(const std::shared_ptr<Kind> &kind)
{
    return {kind,
            [kind] { return kind->color(); },
            [kind] { return kind->fillColor(); },
            [kind](const std::optional<QBPDFColor> &color) { kind->setColor(color); },
            [kind](const std::optional<QBPDFColor> &color) { kind->setFillColor(color); },
            [kind] { return kind->strokeWidthF(); },
            [kind](double width) { kind->setStrokeWidthF(width); },
            [kind](const QList<double> &dash) { kind->setPatternArray(dash); }};
}

// Takes one queue entry that must be a single number; "3,4" is refused.
double number(QStringList &steps, const QString &step)
{
    return numbers(takeValue(steps, step), 1, step).first();
}

// The steps only some kinds take: endings of lines, typing into text boxes, callout handles.
bool runKindStep(const QString &step, QStringList &steps, const Styled &styled)
{
    // Values are taken before the kind is tested. A step that does not suit the object then
    // changes nothing but still uses up its values, so the next word read is a step name.
    if (step == u"endings") {
        const QString start = takeValue(steps, step);
        const QString end = takeValue(steps, step);
        if (const auto line = std::dynamic_pointer_cast<RZPDFAnnotationLine>(styled.object))
            line->setStrokeEndpoints({start, end});
    } else if (step == u"type") {
        const QString text = takeValue(steps, step);
        if (const auto box = std::dynamic_pointer_cast<RZPDFAnnotationFreeText>(styled.object))
            box->typeText(text);
        // A callout grows downwards as it is typed into.
        if (const auto callout = std::dynamic_pointer_cast<RZPDFAnnotationCallout>(styled.object))
            callout->fitSizeBox();
    } else if (step == u"handle") {
        const int index = int(number(steps, step));
        // Separate statements fix the order in which the queue is read. Calls placed side by side
        // as function arguments could be evaluated in either order and swap x and y.
        const double x = number(steps, step);
        const double y = number(steps, step);
        if (const auto callout = std::dynamic_pointer_cast<RZPDFAnnotationCallout>(styled.object))
            callout->moveHandle(index, QPointF(x, y));
    } else {
        // Tells runStep that the name is unknown; nothing has been taken from the queue.
        return false;
    }
    return true;
}

// One step, through the same calls as the window's editing bar and mouse.
void runStep(const QString &step, QStringList &steps, const Styled &styled)
{
    if (step == u"color") {
        styled.setColor(colorValue(takeValue(steps, step), step));
    } else if (step == u"fill") {
        styled.setFill(colorValue(takeValue(steps, step), step));
    } else if (step == u"width") {
        styled.setWidth(number(steps, step));
    } else if (step == u"dash") {
        const QString value = takeValue(steps, step);
        // "none" sets an empty list, which clears the pattern. It is tested first because
        // numbers() would refuse the word.
        styled.setDash(value == u"none" ? QList<double>() : numbers(value, 0, step));
    } else if (step == u"move") {
        const double dx = number(steps, step);
        const double dy = number(steps, step);
        PageObjectEdits::moveBy(styled.object, QTransform::fromTranslate(dx, dy));
    } else if (step == u"resize") {
        const double width = number(steps, step);
        const double height = number(steps, step);
        // The corner with the smallest x and y stays fixed. An object whose bounds start at (100,
        // 50), resized to 200 by 80, ends up spanning (100, 50) to (300, 130).
        const QPointF origin = styled.object->geometry().bounds().topLeft();
        PageObjectEdits::reshape(styled.object, RZControlPoints::rectangle(origin, origin + QPointF(width, height)));
    } else if (!runKindStep(step, steps, styled)) {
        throw DocUsageError{QStringLiteral("unknown step %1").arg(step)};
    }
}

// Reads position and size from the engine annotation, and colours and width through the Styled
// functions the steps used.
void report(const Styled &styled)
{
    const auto engine = std::dynamic_pointer_cast<QBPDFAnnotation>(styled.object->pdfImprint());
    const QRectF rect(engine->location(), engine->size());
    writeLine(QStringList{QStringLiteral("object"), styled.object->className(), twoDecimals(rect.left()),
                          twoDecimals(rect.top()), twoDecimals(rect.right()), twoDecimals(rect.bottom())}
                  .join(u' '));
    writeLine(QStringLiteral("stroke ") + colorText(styled.color()));
    writeLine(QStringLiteral("fill ") + colorText(styled.fill()));
    writeLine(QStringLiteral("width ") + twoDecimals(styled.width()));
    if (const auto box = std::dynamic_pointer_cast<RZPDFAnnotationFreeText>(styled.object))
        writeLine(QStringLiteral("border ") + twoDecimals(box->textBorderWidth()));
    // The AP entry of an annotation dictionary holds its appearances, and N is the normal one. A
    // missing AP, one that is not a dictionary, or one without N prints as no.
    const auto appearances = engine->annotDict()->object(QStringLiteral("AP"));
    const auto resolved = appearances ? appearances->asDictionary() : nullptr;
    writeLine(QStringLiteral("ap ") + yesNo(resolved && resolved->object(QStringLiteral("N"))));
}

// Gives nullopt for objects of other kinds, which the caller turns into a failure before any step
// runs.
std::optional<Styled> styledAt(RZPDFPage &page, qsizetype index)
{
    const auto object = ImprintArgs::imprint(page, index);
    if (const auto drawn = std::dynamic_pointer_cast<RZPDFAnnotationDrawn>(object))
        return styledOf(drawn);
    if (const auto box = std::dynamic_pointer_cast<RZPDFAnnotationFreeText>(object))
        return styledOf(box);
    return std::nullopt;
}

// Restyles, moves, resizes or types into one drawn annotation or text box step by step, saves,
// and prints what it holds once saved.
int runAnnotStyle(QStringList arguments, const OpenAnswers &answers)
{
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const auto index = ImprintArgs::takeNumber(arguments, QStringLiteral("--index"));
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    if (pageNumber == 0 || !index || *index < 1 || out.isEmpty() || arguments.isEmpty())
        throw DocUsageError{QString::fromUtf8(usage)};
    // The options have been taken out by now, so entry 0 is the file and the rest are the steps.
    // There is no positional count to check, as the number of steps is open.
    QStringList steps = arguments.mid(1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto page = ImprintArgs::page(*opened.document, pageNumber);
    const auto styled = styledAt(*page, qsizetype(*index));
    if (!styled)
        throw DocFailure{QStringLiteral("Object %1 is not a drawn annotation or text box.").arg(*index)};
    // Steps act on the live object in the order given, so a resize after a move starts from the
    // moved position.
    while (!steps.isEmpty()) {
        const QString step = steps.takeFirst();
        runStep(step, steps, *styled);
    }
    saveDocument(*opened.document, out);
    report(*styled);
    return 0;
}

const DocCommand annotStyleCommand("annot-style", usage,
                                   "recolours, restrokes, moves, resizes or types into an annotation, step by step, and saves",
                                   runAnnotStyle, DocCommand::Needs::Gui);

} // namespace
