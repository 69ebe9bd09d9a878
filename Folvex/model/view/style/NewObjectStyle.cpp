/*
 * Gives a new object the stroke and colours kept for its tool. apply() reads the stroke values in
 * one lookup, then handles width, pattern, line ends and four colours in turn, writing through
 * setIfItHasIt() so that a property the object lacks is skipped. For the pattern and the colours,
 * a missing entry leaves the object alone, while one that says none is applied.
 */
#include "model/view/style/NewObjectStyle.h"

#include "model/commands/StyleProperty.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/style/ToolColorDefaults.h"
#include "model/view/style/ToolStyleDefaults.h"
#include "platform/UserDefaults.h"

namespace {

template <class Value>
void setIfItHasIt(RZPDFImprint &imprint, const StyleProperty<Value> &property, const std::optional<Value> &value)
{
    if (property.read(imprint))
        property.write(imprint, value);
}

void applyColor(RZPDFImprint &imprint, const StyleProperty<QBPDFColor> &property, int paletteState,
                const QString &key, UserDefaults &defaults)
{
    // Made first: it registers the tools' colours.
    const ToolColorDefaults colors(defaults);
    const QString stored = ToolColorDefaults::keyForPaletteState(paletteState, key, {});
    // A key neither stored nor registered means the tool has no such colour; without this return
    // the object's own colour could be overwritten with none.
    if (!defaults.hasStoredValue(stored) && !defaults.registeredDefault(stored).isValid())
        return;
    const auto color = colors.defaultsForPaletteState(paletteState, 0).value(key);
    setIfItHasIt(imprint, property, color ? std::optional(QBPDFColor::fromQColor(*color)) : std::nullopt);
}

} // namespace

void NewObjectStyle::apply(RZPDFImprint &imprint, int paletteState, UserDefaults &defaults)
{
    const QVariantMap values = ToolStyleDefaults(defaults).defaultsFor(
        paletteState,
        {ToolStyleDefaults::strokeWidthKey, ToolStyleDefaults::patternArrayKey, ToolStyleDefaults::strokeEndpointsKey});
    // The outer optional tells whether there is a usable entry, the inner one whether it holds a
    // pattern; an empty inner one means no stroke. A kept width of 3 with no stroke therefore
    // gives 0.
    const auto pattern = ToolStyleDefaults::patternFrom(values.value(ToolStyleDefaults::patternArrayKey));
    const auto width = ToolStyleDefaults::widthFrom(values.value(ToolStyleDefaults::strokeWidthKey));
    // No stroke is a width of 0, whatever width was kept.
    if (pattern && !*pattern)
        setIfItHasIt(imprint, StyleProperties::strokeWidth(), std::optional(0.0));
    else if (width && *width)
        setIfItHasIt(imprint, StyleProperties::strokeWidth(), *width);
    if (pattern && *pattern)
        setIfItHasIt(imprint, StyleProperties::patternArray(), *pattern);
    if (const auto ends = ToolStyleDefaults::endpointsFrom(values.value(ToolStyleDefaults::strokeEndpointsKey)))
        setIfItHasIt(imprint, StyleProperties::strokeEndpoints(), std::optional(*ends));
    applyColor(imprint, StyleProperties::color(), paletteState, ToolColorDefaults::strokeColorKey, defaults);
    applyColor(imprint, StyleProperties::fillColor(), paletteState, ToolColorDefaults::fillColorKey, defaults);
    applyColor(imprint, StyleProperties::textColor(), paletteState, ToolColorDefaults::textColorKey, defaults);
    applyColor(imprint, StyleProperties::textBackgroundColor(), paletteState, ToolColorDefaults::textBackgroundColorKey,
               defaults);
}
