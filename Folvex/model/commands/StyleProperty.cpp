#include "model/commands/StyleProperty.h"

#include "model/annotations/RZPDFAnnotationDrawn.h"
#include "model/annotations/RZPDFAnnotationFreeText.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/RZPDFStrokeImprint.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/view/editing/ToolState.h"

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

} // namespace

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
            cursor.movePosition(QTextCursor::NextCharacter);
            const QBrush brush = cursor.charFormat().foreground();
            return std::optional<QBPDFColor>(QBPDFColor::fromQColor(brush.style() == Qt::NoBrush ? QColor(Qt::black)
                                                                                                  : brush.color()));
        },
        [](RZPDFImprint &object, const std::optional<QBPDFColor> &value) {
            RZPDFTextImprint &text = *textOf(object);
            std::unique_ptr<QTextDocument> copy(text.textStorage().clone());
            QTextCursor cursor(copy.get());
            cursor.select(QTextCursor::Document);
            QTextCharFormat format;
            format.setForeground(value ? value->toQColor() : QColor(Qt::black));
            cursor.mergeCharFormat(format);
            text.replaceTextStorage(std::move(copy));
        }};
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
