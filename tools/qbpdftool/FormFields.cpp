/*
 * Groups a document's widgets into fields in one pass, keeping the order in which each field first
 * appears. Two hashes map a full name, or the field dictionary's address for nameless widgets, to
 * an index in the result list.
 */
#include "FormFields.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include <QBPDFKit/document/QBPDFDocument.h>

#include <QHash>

namespace {

// The position `key` has in `positions`, given `next` when it has none yet.
template<typename Key>
qsizetype positionOf(QHash<Key, qsizetype> &positions, const Key &key, qsizetype next)
{
    // For a known key this stores its old position again, so the position never changes.
    return *positions.insert(key, positions.value(key, next));
}

}

QList<FieldWidgets> terminalFields(QBPDFDocument &document)
{
    QList<FieldWidgets> fields;
    QHash<QString, qsizetype> named;
    QHash<const QBPDFObjectDictionary *, qsizetype> unnamed;
    for (const auto &annotation : document.allWidgets()) {
        const auto widget = std::dynamic_pointer_cast<QBPDFAnnotationWidget>(annotation);
        if (!widget)
            continue;
        const QString name = widget->fieldName();
        const qsizetype next = fields.size();
        const qsizetype index = name.isEmpty() ? positionOf<const QBPDFObjectDictionary *>(unnamed, widget->fieldDictionary().get(), next)
                                               : positionOf(named, name, next);
        // Stored positions are all below the list's size, so equality with next means a new field,
        // whose list must exist before the append.
        if (index == next)
            fields.append(FieldWidgets());
        fields[index].append(widget);
    }
    return fields;
}
