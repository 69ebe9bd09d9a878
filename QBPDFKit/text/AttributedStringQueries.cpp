#include "text/AttributedStringQueries.h"

namespace qbpdf {

namespace {

template<typename T>
std::optional<T> fontValue(const QBPDFAttributedString &text, const std::function<T(const QBPDFPlatformFont &)> &read)
{
    return singleValue<T>(text, [&read](const QBPDFTextAttributes &attributes) -> std::optional<T> {
        return attributes.font ? std::optional<T>(read(*attributes.font)) : std::nullopt;
    });
}

} // namespace

std::optional<QString> rzFontName(const QBPDFAttributedString &text)
{
    return singleValue<QString>(text, [](const QBPDFTextAttributes &attributes) { return attributes.RZFontName; });
}

std::optional<bool> isBold(const QBPDFAttributedString &text)
{
    return fontValue<bool>(text, [](const QBPDFPlatformFont &font) { return font.font().bold(); });
}

std::optional<bool> isItalic(const QBPDFAttributedString &text)
{
    return fontValue<bool>(text, [](const QBPDFPlatformFont &font) { return font.font().italic(); });
}

std::optional<double> fontSize(const QBPDFAttributedString &text)
{
    return fontValue<double>(text, [](const QBPDFPlatformFont &font) { return font.size(); });
}

} // namespace qbpdf
