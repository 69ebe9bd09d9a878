#include "model/commands/StyleProperty.h"

#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/RZPDFStrokeImprint.h"
#include "model/view/editing/ToolState.h"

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

} // namespace

const StyleProperty<QBPDFColor> &color()
{
    static const StyleProperty<QBPDFColor> property{
        "FolvexMenuSetColor", "strokeColor",
        [](const RZPDFImprint &object) -> std::optional<std::optional<QBPDFColor>> {
            return object.storedForm().color();
        },
        [](RZPDFImprint &object, const std::optional<QBPDFColor> &value) { object.storedForm().setColor(value); }};
    return property;
}

const StyleProperty<QBPDFColor> &fillColor()
{
    static const StyleProperty<QBPDFColor> property{
        "FolvexMenuSetColor", "fillColor",
        [](const RZPDFImprint &object) -> std::optional<std::optional<QBPDFColor>> {
            if (const auto *stroke = strokeOf(object))
                return stroke->fillColor();
            return std::nullopt;
        },
        [](RZPDFImprint &object, const std::optional<QBPDFColor> &value) { strokeOf(object)->setFillColor(value); }};
    return property;
}

const StyleProperty<double> &strokeWidth()
{
    static const StyleProperty<double> property{
        "FolvexMenuSetLineWidth", "strokeWidth",
        [](const RZPDFImprint &object) -> std::optional<std::optional<double>> {
            if (const auto *stroke = strokeOf(object))
                return std::optional<double>(stroke->strokeWidthF());
            return std::nullopt;
        },
        [](RZPDFImprint &object, const std::optional<double> &value) {
            strokeOf(object)->setStrokeWidthF(float(value.value_or(1)));
        }};
    return property;
}

bool drawingToolHoldsStyle(const ToolState &tool)
{
    return tool.paletteItemIsPolygonTool() || tool.paletteItemIsScribbleTool();
}

} // namespace StyleProperties
