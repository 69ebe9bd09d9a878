/*
 * Tells listeners that a form field took a new value, provided the field can be traced to a
 * document.
 */
#include "model/page/FieldChangedNotification.h"

#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/support/NotificationCenter.h>

void FieldChangedNotification::post(RZPDFImprint &field, const QVariant &value)
{
    const auto page = field.page();
    const auto document = page ? page->document() : nullptr;
    if (!document)
        return;
    // For a field that no shared_ptr owns, lock() yields a null pointer, where shared_from_this()
    // would throw.
    const QVariantMap userInfo{{fieldNameKey, field.fieldName().value_or(QString())},
                               {valueKey, value},
                               {widgetKey, QVariant::fromValue(field.weak_from_this().lock())}};
    qbpdf::NotificationCenter::defaultCenter().post(name, document, userInfo);
}
