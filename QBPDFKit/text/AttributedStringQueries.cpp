/*
 * Each query hands singleValue a small reader that picks one value out of a run's attributes, and
 * singleValue compares the results across the runs.
 */
#include "text/AttributedStringQueries.h"

namespace qbpdf {

namespace {

template<typename T>
std::optional<T> fontValue(const AttributedString &text, const std::function<T(const PlatformFont &)> &read)
{
    // A run without a font gives no value and is skipped, so it does not spoil a uniform answer.
    return singleValue<T>(text, [&read](const TextAttributes &attributes) -> std::optional<T> {
        return attributes.font ? std::optional<T>(read(*attributes.font)) : std::nullopt;
    });
}

} // namespace

std::optional<QString> rzFontName(const AttributedString &text)
{
    return singleValue<QString>(text, [](const TextAttributes &attributes) { return attributes.RZFontName; });
}

std::optional<bool> isBold(const AttributedString &text)
{
    // False means every font found is not bold; a mix of both gives none.
    return fontValue<bool>(text, [](const PlatformFont &font) { return font.font().bold(); });
}

std::optional<bool> isItalic(const AttributedString &text)
{
    return fontValue<bool>(text, [](const PlatformFont &font) { return font.font().italic(); });
}

std::optional<double> fontSize(const AttributedString &text)
{
    return fontValue<double>(text, [](const PlatformFont &font) { return font.size(); });
}

} // namespace qbpdf
