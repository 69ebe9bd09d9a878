#pragma once

#include <QList>
#include <QStringList>

class QBPDFAnnotationWidgetChoice;

// The values of a choice field as the application passes them: export values (an option's
// export value, or its name without one), several chosen items of a list box joined by "|" into
// one string. Widget-free.
class ChoiceValues
{
public:
    // Several values as one string.
    static QString join(const QStringList &values);
    // One string into its values: a multiple-selection list box's at each "|" (an empty text is
    // none), any other field's as one value.
    static QStringList split(const QString &text, bool multiSelect);
    // The export values of the options at `rows`, in row order; rows past the options are left out.
    static QStringList exportValuesAt(const QBPDFAnnotationWidgetChoice &choice, QList<qsizetype> rows);
    // What the field shows for `values`: each value's option name; a value that is no option's
    // shows as typed in a combo box and not at all in a list box.
    static QStringList shownTexts(const QBPDFAnnotationWidgetChoice &choice, const QStringList &values);
};
