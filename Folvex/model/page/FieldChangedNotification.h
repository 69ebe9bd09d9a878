#pragma once

#include <QString>
#include <QVariant>

class RZPDFImprint;

using namespace Qt::StringLiterals;

// "FolvexFieldChanged": a form field's value changed. Posted on the default NotificationCenter
// with the field's document as sender, so each page view hears only its own document's fields;
// the user info names the field, its new value (a QString, or a QStringList for several chosen
// items) and the field object itself (std::shared_ptr<RZPDFImprint>). Main thread.
class FieldChangedNotification
{
public:
    static inline const QString name = u"FolvexFieldChanged"_s;
    static inline const QString fieldNameKey = u"fieldName"_s;
    static inline const QString valueKey = u"value"_s;
    static inline const QString widgetKey = u"widget"_s;

    // Posts the change of `field` to `value`; nothing for a field on no document's page.
    static void post(RZPDFImprint &field, const QVariant &value);
};
