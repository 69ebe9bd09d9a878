#pragma once

#include <QString>
#include <QStringList>

// Names for new form fields: every field kind names its new fields by a base ("TextField",
// "Checkbox", …) followed by a number, so that a new field never joins another by its name.
class FieldNames
{
public:
    // The base followed by the lowest number from 1 that gives a name not among `usedNames`
    // (the document's field names).
    static QString generate(const QString &base, const QStringList &usedNames);
};
