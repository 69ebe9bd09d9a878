/*
 * Converts a choice field's values between option rows, export values, shown names and the single
 * "|"-joined string.
 */
#include "model/forms/ChoiceValues.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetChoice.h>

#include <algorithm>

QString ChoiceValues::join(const QStringList &values)
{
    return values.join(u'|');
}

QStringList ChoiceValues::split(const QString &text, bool multiSelect)
{
    // With "a|b" this gives the one value "a|b", where a multiple selection gives "a" and "b"; an
    // empty text here is still one value, the empty string.
    if (!multiSelect)
        return {text};
    return text.isEmpty() ? QStringList() : text.split(u'|');
}

QStringList ChoiceValues::exportValuesAt(const QBPDFAnnotationWidgetChoice &choice, QList<qsizetype> rows)
{
    // The list is this function's own copy, so sorting it leaves the caller's alone; rows 3, 1, 3
    // become 1, 3.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QStringList values;
    for (const qsizetype row : rows)
        if (row >= 0 && row < choice.numberOfItems())
            values.append(choice.exportValueForIndex(row));
    return values;
}

QStringList ChoiceValues::shownTexts(const QBPDFAnnotationWidgetChoice &choice, const QStringList &values)
{
    QStringList shown;
    for (const QString &value : values) {
        const qsizetype index = choice.exportIndexForValue(value);
        if (index >= 0)
            shown.append(choice.valueForItemAtIndex(index));
        else if (choice.combo())
            shown.append(value);
    }
    return shown;
}
