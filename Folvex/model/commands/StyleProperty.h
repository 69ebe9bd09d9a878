#pragma once

#include <QBPDFKit/graphics/QBPDFColor.h>

#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class RZPDFImprint;
class ToolState;

// One value per object for the objects of a selection that have a style property, in selection
// order; no value stands for "none" (no fill, say).
template <class Value>
struct PropertyWrite
{
    QList<std::shared_ptr<RZPDFImprint>> objects;
    QList<std::optional<Value>> values;
};

// A style property of page objects (colour, fill colour, stroke width): which objects have it,
// how it is read and written, the undo step's action key and the key its announcement carries.
template <class Value>
struct StyleProperty
{
    const char *actionKey;
    const char *key;
    // The object's value, or none for an object without the property.
    std::function<std::optional<std::optional<Value>>(const RZPDFImprint &)> read;
    std::function<void(RZPDFImprint &, const std::optional<Value> &)> write;

    // The values of the objects that have the property, in order.
    QList<std::optional<Value>> valuesOf(const QList<std::shared_ptr<RZPDFImprint>> &objects) const
    {
        QList<std::optional<Value>> values;
        for (const auto &object : objects)
            if (const auto value = read(*object))
                values.append(*value);
        return values;
    }
    // Entry i of `values` goes to the i-th object that has the property; missing entries are
    // left alone.
    void apply(const QList<std::shared_ptr<RZPDFImprint>> &objects, const QList<std::optional<Value>> &values) const
    {
        qsizetype next = 0;
        for (const auto &object : objects) {
            if (!read(*object))
                continue;
            if (next >= values.size())
                return;
            write(*object, values.at(next++));
        }
    }
    QVariant announced(const std::optional<Value> &value) const
    {
        return value ? QVariant::fromValue(*value) : QVariant();
    }
};

// The properties the style controls set.
namespace StyleProperties {
const StyleProperty<QBPDFColor> &color();
const StyleProperty<QBPDFColor> &fillColor();
const StyleProperty<double> &strokeWidth();
// A text box's text colour (of its whole text) and background colour.
const StyleProperty<QBPDFColor> &textColor();
const StyleProperty<QBPDFColor> &textBackgroundColor();
// Whether a text box's lines wrap at its width.
const StyleProperty<bool> &textWrap();
// The dash in points (none: no stroke, empty: solid) of what draws a stroke with a width.
const StyleProperty<QList<double>> &patternArray();
// The line-end names of a line annotation (start first), or the one of a callout.
const StyleProperty<QStringList> &strokeEndpoints();
// A polygon or scribble tool: while locked, a chosen style is for its next object only.
bool drawingToolHoldsStyle(const ToolState &tool);
}
