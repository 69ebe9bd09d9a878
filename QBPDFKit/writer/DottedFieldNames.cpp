/*
 * Builds the parent chain for a field whose full name has dots, reusing the longest part of the
 * chain that is known. The form's tree is walked once, on first need, into a map from full name to
 * field and a set of object numbers. Placing a field adds it and its new parents to the map but
 * not to the set, so later names can share them while the set still tells which dictionaries the
 * form had when it was walked.
 */
#include "writer/DottedFieldNames.h"

#include "annotations/FieldChain.h"
#include "annotations/WidgetDictionary.h"
#include "support/NestingGuard.h"
#include "writer/ObjectCollection.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>

using namespace Qt::StringLiterals;

namespace qbpdf {

DottedFieldNames::DottedFieldNames(std::shared_ptr<QBPDFDocument> document, ObjectCollection &objects)
    : m_document(std::move(document)), m_objects(objects)
{
}

void DottedFieldNames::place(const std::shared_ptr<QBPDFObjectDictionary> &field, const QString &fullName)
{
    // A placed field has a "Parent", so a second call for it stops here and cannot enter it in
    // "Kids" twice.
    if (!fullName.contains(u'.') || field->objectNumber() == 0 || field->object(u"Parent"_s))
        return;
    indexForm();
    if (m_formNumbers.contains(field->objectNumber()))
        return;
    // A null QString equals an empty one, so "a..b", split into "a", "" and "b", is caught by the
    // test below.
    const QStringList parts = fullName.split(u'.');
    // Deeper trees are not read back whole; empty parts name no field.
    if (parts.size() > detail::kMaxNestingDepth || parts.contains(QString()))
        return keepWhole(field, fullName);
    QStringList prefixes{parts.first()};
    for (qsizetype i = 1; i < parts.size(); ++i)
        prefixes.append(prefixes.last() + u'.' + parts[i]);
    // Finds how many leading parts name a known field. For "a.b.c" with only "a" known, it starts
    // at 2, misses "a.b" and stops at 1; 0 means that the chain starts with a new top field.
    qsizetype known = parts.size() - 1;
    while (known > 0 && !m_fields.contains(prefixes[known - 1]))
        --known;
    std::shared_ptr<QBPDFObjectDictionary> parent = known > 0 ? m_fields.value(prefixes[known - 1]) : nullptr;
    // A name below a field of widgets is no name the form can hold: the field keeps it whole.
    if (parent && !holdsFields(parent))
        return keepWhole(field, fullName);
    // Makes the missing parents from the top down, each linked before it becomes the next one's
    // parent. With "a" known for "a.b.c", one round makes "b", entered as "a.b", and the field
    // then becomes its kid "c".
    for (qsizetype count = known + 1; count < parts.size(); ++count) {
        const QBPDFObjectPtr made = m_objects.numbered(QBPDFMakeReference(QBPDFMakeDictionary({})));
        const auto madeField = made->resolvedDictionary();
        link(madeField, parent, parts[count - 1]);
        m_fields.insert(prefixes[count - 1], madeField);
        parent = madeField;
    }
    link(field, parent, parts.last());
    m_fields.insert(fullName, field);
}

bool DottedFieldNames::holdsFields(const std::shared_ptr<QBPDFObjectDictionary> &field)
{
    if (isWidgetDictionary(field))
        return false;
    // One unnamed widget among the kids is enough to refuse fields below; null or unresolvable
    // kids are passed over.
    const auto kids = field->arrayFor(u"Kids"_s);
    for (const QBPDFObjectPtr &kid : kids ? kids->arrayValue() : QBPDFArrayList()) {
        const auto dictionary = kid ? kid->resolvedDictionary() : nullptr;
        if (dictionary && isWidgetDictionary(dictionary) && !dictionary->object(u"T"_s))
            return false;
    }
    return true;
}

std::shared_ptr<QBPDFObjectDictionary> DottedFieldNames::field(const QString &fullName)
{
    indexForm();
    return m_fields.value(fullName);
}

bool DottedFieldNames::inForm(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    indexForm();
    return dictionary->objectNumber() != 0 && m_formNumbers.contains(dictionary->objectNumber());
}

void DottedFieldNames::indexForm()
{
    if (m_indexed)
        return;
    m_indexed = true;
    const auto catalog = m_document->rootObject();
    const auto form = catalog ? catalog->dictionaryFor(u"AcroForm"_s) : nullptr;
    const auto fields = form ? form->arrayFor(u"Fields"_s) : nullptr;
    // Breadth first from the form's "Fields", each dictionary once (damaged trees loop).
    QList<std::pair<QBPDFObjectPtr, QString>> pending;
    for (const QBPDFObjectPtr &entry : fields ? fields->arrayValue() : QBPDFArrayList())
        pending.append({entry, QString()});
    QSet<const void *> seen;
    for (qsizetype i = 0; i < pending.size(); ++i) {
        // The pair is copied because appending kids below can move the list's storage.
        const auto [entry, parentName] = pending[i];
        const auto dictionary = entry ? entry->resolvedDictionary() : nullptr;
        if (!dictionary || seen.contains(dictionary.get()))
            continue;
        seen.insert(dictionary.get());
        if (dictionary->objectNumber() != 0)
            m_formNumbers.insert(dictionary->objectNumber());
        QString name = parentName;
        if (const QBPDFObjectPtr partialName = dictionary->object(u"T"_s)) {
            // A null parent name marks the top level, where no dot is put in front. A dictionary
            // without "T" hands its parent's name on to its kids and is not entered in the map
            // itself.
            name = parentName.isNull() ? fieldText(partialName) : parentName + u'.' + fieldText(partialName);
            if (!m_fields.contains(name))
                m_fields.insert(name, dictionary);
        }
        const auto kids = dictionary->arrayFor(u"Kids"_s);
        for (const QBPDFObjectPtr &kid : kids ? kids->arrayValue() : QBPDFArrayList())
            pending.append({kid, name});
    }
}

void DottedFieldNames::keepWhole(const std::shared_ptr<QBPDFObjectDictionary> &field, const QString &fullName)
{
    field->setObject(u"T"_s, QBPDFMakeStringWithDocument(fullName, field->holder()));
}

// Without a parent only the partial name is set; the form's "Fields" array is not touched here.
// Otherwise both directions are written, "Parent" in the child and "Kids" in the parent, as
// numbered references.
void DottedFieldNames::link(const std::shared_ptr<QBPDFObjectDictionary> &child,
                            const std::shared_ptr<QBPDFObjectDictionary> &parent, const QString &partialName)
{
    child->setObject(u"T"_s, QBPDFMakeStringWithDocument(partialName, child->holder()));
    if (!parent)
        return;
    child->setObject(u"Parent"_s, m_objects.numbered(QBPDFMakeReference(parent)));
    const auto kids = parent->arrayFor(u"Kids"_s);
    // The existing kids are carried over into a new array with the child last, so their order
    // stays.
    QBPDFArrayList entries = kids ? kids->arrayValue() : QBPDFArrayList();
    entries.append(m_objects.numbered(QBPDFMakeReference(child)));
    parent->setObject(u"Kids"_s, QBPDFMakeArrayWithDocument(entries, parent->holder()));
}

}
