#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <memory>

class RZPDFImprint;

// A form field's value changed: the field's name, its new value (a QString, or a QStringList
// for several chosen items) and the field itself.
struct FieldChange
{
    QString fieldName;
    QVariant value;
    std::shared_ptr<RZPDFImprint> widget;
};
Q_DECLARE_METATYPE(FieldChange)
