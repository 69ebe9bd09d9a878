/*
 * Walks the document's pages in order and folds their fields into one list. A page whose objects
 * are not wrapped yet is read straight from its engine annotations, any other page from its
 * wrapped fields. Both routes feed the same collector, so a name that occurs on pages of either
 * kind still ends up as one entry.
 */
#include "model/export/FormContents.h"

#include "model/document/RZPDFDocument.h"
#include "model/forms/RZPDFFormField.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/PageObjectStandIn.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QHash>

namespace {

// No value gives an empty list, while an empty string gives a list holding one empty string.
QStringList valuesOf(const std::optional<QVariant> &value)
{
    if (!value)
        return {};
    return value->typeId() == QMetaType::QStringList ? value->toStringList() : QStringList{value->toString()};
}

// One entry per field name, at the place of its first widget, with the last widget's values.
class Collected
{
public:
    void add(const QString &name, const std::optional<QVariant> &value)
    {
        if (name.isEmpty())
            return;
        // The hash keeps positions in m_fields, which stay right because entries are only
        // appended. Widgets A=1, B=2, A=3 give A=3, then B=2.
        if (!m_indexOfName.contains(name)) {
            m_indexOfName.insert(name, m_fields.size());
            m_fields.append({name, {}});
        }
        // Replaces instead of adding, so a last widget without a value empties the entry.
        m_fields[m_indexOfName.value(name)].values = valuesOf(value);
    }
    QList<FormContents::Field> fields() const { return m_fields; }

private:
    QList<FormContents::Field> m_fields;
    QHash<QString, qsizetype> m_indexOfName;
};

} // namespace

QList<FormContents::Field> FormContents::of(const RZPDFDocument &document)
{
    Collected collected;
    for (const auto &page : document.pages()) {
        // A page not yet shown keeps its fields in the engine: wrapping them would draw each one.
        if (const auto pdfPage = page->pdfPage(); pdfPage && !page->hasWrappedAnnotations()) {
            for (const auto &annotation : pdfPage->widgets()) {
                const auto *widget = dynamic_cast<const QBPDFAnnotationWidget *>(annotation.get());
                if (widget && PageObjectStandIn::wrapsAsFormField(*widget))
                    collected.add(widget->fieldName(), PageObjectStandIn::formFieldValue(*widget));
            }
            continue;
        }
        for (const auto &widget : page->widgets()) {
            // A widget without a name passes an empty string, which the collector drops.
            if (const auto *field = dynamic_cast<const RZPDFFormField *>(widget.get()))
                collected.add(widget->fieldName().value_or(QString()), field->valueOrNil());
        }
    }
    return collected.fields();
}
