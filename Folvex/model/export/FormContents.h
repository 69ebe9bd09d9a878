#pragma once

#include <QList>
#include <QStringList>

class RZPDFDocument;

// The values a form sends: one entry per field name, in page order of the name's first widget,
// each with its values (none for an empty field, several for a list box's chosen items). A
// field with widgets of several kinds under one name is sent once, with the last widget's value.
class FormContents
{
public:
    struct Field
    {
        QString name;
        QStringList values;

        bool operator==(const Field &) const = default;
    };

    static QList<Field> of(const RZPDFDocument &document);
};
