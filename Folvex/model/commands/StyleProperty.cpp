/*
 * Defines each style property as a function-local static holding two keys and a pair of read and
 * write functions, which find out by dynamic_cast what kind of object they were given. A read
 * without an outer value means the object lacks the property, and StyleProperty's apply() and
 * valuesOf() skip it. Several writers count on that check and use their cast unchecked, so a
 * property's read and write must agree on the classes they serve. An empty inner value means
 * "none", which each writer turns into something its object can hold.
 */
#include "model/commands/StyleProperty.h"

#include "model/annotations/RZPDFAnnotationCallout.h"
#include "model/annotations/RZPDFAnnotationDrawn.h"
#include "model/annotations/RZPDFAnnotationFreeText.h"
#include "model/annotations/RZPDFAnnotationLine.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/RZPDFStrokeImprint.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/view/editing/ToolState.h"

#include <QBPDFKit/annotations/QBPDFAnnotationCallout.h>
#include <QBPDFKit/annotations/QBPDFAnnotationFreeText.h>

#include <type_traits>

#include <QTextCursor>
#include <QTextDocument>

namespace StyleProperties {

namespace {

RZPDFStrokeImprint *strokeOf(RZPDFImprint &object)
{
    return dynamic_cast<RZPDFStrokeImprint *>(&object);
}

const RZPDFStrokeImprint *strokeOf(const RZPDFImprint &object)
{
    return dynamic_cast<const RZPDFStrokeImprint *>(&object);
}

RZPDFTextImprint *textOf(RZPDFImprint &object)
{
    return dynamic_cast<RZPDFTextImprint *>(&object);
}

const RZPDFTextImprint *textOf(const RZPDFImprint &object)
{
    return dynamic_cast<const RZPDFTextImprint *>(&object);
}

// `T`, const when `Object` is.
template <class Object, class T>
using Like = std::conditional_t<std::is_const_v<Object>, const T, T>;

// Runs `use` on what has a stroke width and a dash (stroke objects, drawn annotations, free
// text); none for other objects.
template <class Result, class Object, class Use>
std::optional<Result> withStroked(Object &object, Use &&use)
{
    // `use` is a generic lambda instantiated for all three classes, so what it calls must exist on
    // each of them. Its result is wrapped once more: when Result is itself an optional, an empty
    // answer from `use` stays distinct from the std::nullopt at the end, which means the object is
    // of none of these classes.
    if (auto *stroke = dynamic_cast<Like<Object, RZPDFStrokeImprint> *>(&object))
        return use(*stroke);
    if (auto *drawn = dynamic_cast<Like<Object, RZPDFAnnotationDrawn> *>(&object))
        return use(*drawn);
    if (auto *text = dynamic_cast<Like<Object, RZPDFAnnotationFreeText> *>(&object))
        return use(*text);
    return std::nullopt;
}

QList<double> dashOf(const RZPDFStrokeImprint &object) { return object.patternArray(); }
QList<double> dashOf(const RZPDFAnnotationDrawn &object) { return object.patternArray(); }
// Free text has its dash read from the engine annotation; without one the empty list stands for a
// solid line. The overloads let the same lambda in patternArray() serve all three classes.
QList<double> dashOf(const RZPDFAnnotationFreeText &object)
{
    const auto engine = object.pdfAnnotation();
    return engine ? engine->strokePattern() : QList<double>();
}

} // namespace

// Unlike the other properties, this one has no class it turns away: whatever is not free text is
// read from its stored form.
const StyleProperty<QBPDFColor> &color()
{
    static const StyleProperty<QBPDFColor> property{
        "FolvexMenuSetColor", "strokeColor",
        [](const RZPDFImprint &object) -> std::optional<std::optional<QBPDFColor>> {
            if (const auto *freeText = dynamic_cast<const RZPDFAnnotationFreeText *>(&object))
                return freeText->color();
            return object.storedForm().color();
        },
        [](RZPDFImprint &object, const std::optional<QBPDFColor> &value) {
            // Annotations keep their colours in their dictionaries too, which is what is saved.
            if (auto *drawn = dynamic_cast<RZPDFAnnotationDrawn *>(&object))
                drawn->setColor(value);
            else if (auto *freeText = dynamic_cast<RZPDFAnnotationFreeText *>(&object))
                freeText->setColor(value);
            else
                object.storedForm().setColor(value);
        }};
    return property;
}

const StyleProperty<QBPDFColor> &fillColor()
{
    static const StyleProperty<QBPDFColor> property{
        "FolvexMenuSetColor", "fillColor",
        [](const RZPDFImprint &object) -> std::optional<std::optional<QBPDFColor>> {
            if (const auto *stroke = strokeOf(object))
                return stroke->fillColor();
            if (const auto *drawn = dynamic_cast<const RZPDFAnnotationDrawn *>(&object))
                return drawn->fillColor();
            if (const auto *freeText = dynamic_cast<const RZPDFAnnotationFreeText *>(&object))
                return freeText->fillColor();
            // This missing outer value is what makes acceptsFill false in
            // SelectionColors::report().
            return std::nullopt;
        },
        [](RZPDFImprint &object, const std::optional<QBPDFColor> &value) {
            if (auto *stroke = strokeOf(object))
                stroke->setFillColor(value);
            else if (auto *drawn = dynamic_cast<RZPDFAnnotationDrawn *>(&object))
                drawn->setFillColor(value);
            else if (auto *freeText = dynamic_cast<RZPDFAnnotationFreeText *>(&object))
                freeText->setFillColor(value);
        }};
    return property;
}

const StyleProperty<double> &strokeWidth()
{
    static const StyleProperty<double> property{
        "FolvexMenuSetLineWidth", "strokeWidth",
        [](const RZPDFImprint &object) {
            return withStroked<std::optional<double>>(object, [](const auto &stroked) {
                return std::optional<double>(stroked.strokeWidthF());
            });
        },
        [](RZPDFImprint &object, const std::optional<double> &value) {
            // The bool only gives the template a result type; the answer is ignored, and an object
            // of another class is left as it is.
            withStroked<bool>(object, [&](auto &stroked) {
                // "None" is written as a width of 1, not 0.
                stroked.setStrokeWidthF(float(value.value_or(1)));
                return true;
            });
        }};
    return property;
}

const StyleProperty<QList<double>> &patternArray()
{
    static const StyleProperty<QList<double>> property{
        "FolvexMenuSetLinePattern", "patternArray",
        [](const RZPDFImprint &object) {
            // Without a width nothing is stroked: the controls show "no stroke".
            return withStroked<std::optional<QList<double>>>(object, [](const auto &stroked) {
                // A width of 0 gives a present property with no value, so apply() still writes to
                // such an object. A solid line of width 2 gives an empty list instead.
                return stroked.strokeWidthF() > 0 ? std::optional(dashOf(stroked)) : std::nullopt;
            });
        },
        [](RZPDFImprint &object, const std::optional<QList<double>> &value) {
            withStroked<bool>(object, [&](auto &stroked) {
                // "None" becomes the empty list, which is a solid line. Only the dash is set here,
                // so this does not remove the stroke: reading back at width 3 gives an empty list,
                // not "none".
                stroked.setPatternArray(value.value_or(QList<double>()));
                return true;
            });
        }};
    return property;
}

const StyleProperty<QStringList> &strokeEndpoints()
{
    static const StyleProperty<QStringList> property{
        "FolvexMenuSetStrokeEndPoints", "strokeEndpoints",
        [](const RZPDFImprint &object) -> std::optional<std::optional<QStringList>> {
            // A line gives its whole list of names, a callout a list of one. A callout without an
            // engine annotation counts as not having the property.
            if (const auto *line = dynamic_cast<const RZPDFAnnotationLine *>(&object))
                return std::optional(line->strokeEndpoints());
            // A callout's leader has an end at its start only.
            if (const auto *callout = dynamic_cast<const RZPDFAnnotationCallout *>(&object))
                if (const auto engine = callout->pdfCallout())
                    return std::optional(QStringList{engine->lineEnding()});
            return std::nullopt;
        },
        [](RZPDFImprint &object, const std::optional<QStringList> &value) {
            const QStringList names = value.value_or(QStringList{QStringLiteral("None"), QStringLiteral("None")});
            if (auto *line = dynamic_cast<RZPDFAnnotationLine *>(&object)) {
                // The other branch casts to a callout without a check. That holds only because
                // apply() writes to objects that read() accepted, which are lines and callouts;
                // any other class here would be undefined behaviour.
                line->setStrokeEndpoints(names);
            } else if (const auto engine = static_cast<RZPDFAnnotationCallout &>(object).pdfCallout()) {
                // Only the first name counts for a callout, and an empty list gives "None".
                engine->setLineEnding(names.value(0, QStringLiteral("None")));
                // The line ending was set on the engine annotation directly, past the object, so
                // its content has to be asked to render again.
                object.content().rerender();
            }
        }};
    return property;
}

const StyleProperty<QBPDFColor> &textColor()
{
    static const StyleProperty<QBPDFColor> property{
        "FolvexMenuSetColor", "textColor",
        [](const RZPDFImprint &object) -> std::optional<std::optional<QBPDFColor>> {
            const auto *text = textOf(object);
            if (!text)
                return std::nullopt;
            // The colour the text starts with stands for the whole text.
            QTextCursor cursor(const_cast<QTextDocument *>(&text->textStorage()));
            // A cursor's charFormat() describes the character before it, so it must step past the
            // first character to read that one's colour. QTextCursor takes only a non-const
            // document, hence the const_cast; nothing is edited through it.
            cursor.movePosition(QTextCursor::NextCharacter);
            const QBrush brush = cursor.charFormat().foreground();
            // Text with no foreground set reads as black, so a text object never reports "none".
            return std::optional<QBPDFColor>(QBPDFColor::fromQColor(brush.style() == Qt::NoBrush ? QColor(Qt::black)
                                                                                                  : brush.color()));
        },
        [](RZPDFImprint &object, const std::optional<QBPDFColor> &value) {
            // Dereferenced unchecked: the object must have passed read() first.
            RZPDFTextImprint &text = *textOf(object);
            // The colour goes into a clone that replaceTextStorage() then takes over whole, so the
            // present storage is not edited in place.
            std::unique_ptr<QTextDocument> copy(text.textStorage().clone());
            QTextCursor cursor(copy.get());
            cursor.select(QTextCursor::Document);
            QTextCharFormat format;
            format.setForeground(value ? value->toQColor() : QColor(Qt::black));
            // Merging changes only what `format` sets, the foreground; fonts and other character
            // formatting stay as they were.
            cursor.mergeCharFormat(format);
            text.replaceTextStorage(std::move(copy));
        }};
    return property;
}

// Both text properties from here on write through textOf() unchecked, relying on read() as
// textColor() does. "None" for wrapping means false.
const StyleProperty<bool> &textWrap()
{
    static const StyleProperty<bool> property{
        "FolvexMenuWrap", "wrap",
        [](const RZPDFImprint &object) -> std::optional<std::optional<bool>> {
            if (const auto *text = textOf(object))
                return std::optional(text->wrap());
            return std::nullopt;
        },
        [](RZPDFImprint &object, const std::optional<bool> &value) { textOf(object)->setWrap(value.value_or(false)); }};
    return property;
}

const StyleProperty<QBPDFColor> &textBackgroundColor()
{
    static const StyleProperty<QBPDFColor> property{
        "FolvexMenuSetColor", "textBackgroundColor",
        [](const RZPDFImprint &object) -> std::optional<std::optional<QBPDFColor>> {
            if (const auto *text = textOf(object))
                return text->textBackgroundColor();
            return std::nullopt;
        },
        [](RZPDFImprint &object, const std::optional<QBPDFColor> &value) {
            textOf(object)->setTextBackgroundColor(value);
        }};
    return property;
}

bool drawingToolHoldsStyle(const ToolState &tool)
{
    return tool.paletteItemIsPolygonTool() || tool.paletteItemIsScribbleTool();
}

} // namespace StyleProperties
