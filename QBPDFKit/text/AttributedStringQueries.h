#pragma once

#include "text/AttributedString.h"

#include <QString>
#include <functional>
#include <optional>

// Queries on page text that answer an attribute only when it is the same over the whole text,
// as the font controls show the selection's font. Pure functions, any thread.
namespace qbpdf {

// Texts are the same when canonically equivalent; other values by their own equality (so a
// number that is not a number differs from everything).
inline bool sameAttributeValue(const QString &a, const QString &b)
{
    return a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}
template<typename T>
bool sameAttributeValue(const T &a, const T &b)
{
    return a == b;
}

// The value that `map` reads from every run where it finds one; none for an empty text, when
// no run has it, or when two runs' values differ. Runs without a value are skipped.
template<typename T>
std::optional<T> singleValue(const AttributedString &text,
                             const std::function<std::optional<T>(const TextAttributes &)> &map)
{
    std::optional<T> result;
    Range run;
    for (qsizetype position = 0; position < text.length(); position = run.end()) {
        const std::optional<T> value = map(text.attributesAt(position, &run));
        if (!value)
            continue;
        if (result && !sameAttributeValue(*result, *value))
            return std::nullopt;
        result = value;
    }
    return result;
}

// The readable PDF font name, the bold and italic traits and the point size of the display
// font, each when uniform.
std::optional<QString> rzFontName(const AttributedString &text);
std::optional<bool> isBold(const AttributedString &text);
std::optional<bool> isItalic(const AttributedString &text);
std::optional<double> fontSize(const AttributedString &text);

} // namespace qbpdf
