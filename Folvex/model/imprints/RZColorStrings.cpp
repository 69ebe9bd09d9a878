/*
 * Converts colours to text and back by way of a list of four numbers. Text keeps two decimals, so
 * a colour read back may differ slightly from the one written.
 */
#include "model/imprints/RZColorStrings.h"

#include <QStringList>

#include <charconv>

namespace RZColorStrings {

namespace {

// Two decimals, never the locale's separator.
QString twoDecimals(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

QString colorString(const QBPDFColor &color)
{
    QStringList parts;
    for (double component : colorArray(color))
        parts.append(twoDecimals(component));
    return parts.join(QStringLiteral(", "));
}

std::optional<QBPDFColor> colorWithString(const QString &text)
{
    const QStringList parts = text.split(QStringLiteral(", "));
    // The separator is a comma and a space: "1,0,0,1" is a single part and gives none.
    if (parts.size() != 4)
        return std::nullopt;
    QList<double> components;
    // Qt's toFloat answers 0 for text that is not a number, so such a part becomes a zero
    // component.
    for (const QString &part : parts)
        components.append(double(part.trimmed().toFloat()));
    return colorWithArray(components);
}

QList<double> colorArray(const QBPDFColor &color)
{
    return {color.red(), color.green(), color.blue(), color.alpha()};
}

std::optional<QBPDFColor> colorWithArray(const QList<double> &components)
{
    // Numbers after the fourth are ignored.
    if (components.size() < 4)
        return std::nullopt;
    return QBPDFColor::colorWithRed(components[0], components[1], components[2], components[3]);
}

} // namespace RZColorStrings
