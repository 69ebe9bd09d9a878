#pragma once

#include "model/export/FormContents.h"

#include <QByteArray>

// A form's contents as XFDF: the document's name in "f", its file identifiers in "ids" and one
// "field" with a "value" per value for each field, in the XFDF namespace, UTF-8 and indented.
class XfdfWriter
{
public:
    struct Source
    {
        QString href;
        QString originalID;
        QString modifiedID;
    };

    static QByteArray write(const Source &source, const QList<FormContents::Field> &fields);
};
