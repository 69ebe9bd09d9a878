#include "document/PageTransfer.h"
#include "document/FormTransfer.h"
#include "document/QBPDFDocumentDetail.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectNull.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include "objects/InheritedPageEntries.h"
#include "objects/ObjectTranslation.h"
#include <QBPDFKit/page/QBPDFPage.h>
#include "objects/ContainerEdit.h"
#include "page/PageAnnotations.h"
#include "xref/QBPDFTrailer.h"

#include <QHash>
#include <QVarLengthArray>
#include <algorithm>

namespace qbpdf {

namespace {

// The walk never follows entries that point back up the tree.
bool skipUpwardEntry(const QVariant &key, const QBPDFObjectPtr &, bool &)
{
    const QString text = key.typeId() == QMetaType::QString ? key.toString() : QString();
    return text == u"P" || text == u"Parent" || text == u"Popup";
}

// One signed mark per object number of one document, clamped to -1 … 1.
class MarkTable
{
public:
    explicit MarkTable(quint32 length) : m_marks(qsizetype(length), 0) { }
    void add(quint32 number, qint8 mark)
    {
        if (number < quint32(m_marks.size()))
            m_marks[number] = qint8(std::clamp(m_marks[number] + mark, -1, 1));
    }
    qint8 at(quint32 number) const { return number < quint32(m_marks.size()) ? m_marks[number] : 0; }
    quint32 length() const { return quint32(m_marks.size()); }
    void remember(const QBPDFObjectPtr &object) { m_generations.insert(object->objectNumber(), object->generation()); }
    quint32 generation(quint32 number) const { return m_generations.value(number); }

private:
    QList<qint8> m_marks;
    QHash<quint32, quint32> m_generations;
};

// Marks `root` (when numbered) and every object of `document` reachable from it.
void markFrom(const QBPDFObjectPtr &root, const QBPDFDocument &document, MarkTable &marks, qint8 mark)
{
    const auto note = [&](const QBPDFObjectPtr &object) {
        if (object->document().get() != &document || object->objectNumber() == 0)
            return;
        marks.add(object->objectNumber(), mark);
        marks.remember(object);
    };
    note(root);
    ObjectTranslation::Table table;
    ObjectTranslation::Visited visited;
    ObjectTranslation::subobjects(root, table, visited, skipUpwardEntry, [&](const QBPDFObjectPtr &target) {
        note(target);
        return QBPDFObjectPtr();
    });
}

// Free numbers of the destination, lowest first, then numbers past its table one after another.
class NumberAllocator
{
public:
    explicit NumberAllocator(MarkTable &marks) : m_marks(marks) { }
    quint32 next()
    {
        for (;;) {
            ++m_counter;
            if (m_counter >= m_marks.length() || m_marks.at(m_counter) == 0) {
                m_marks.add(m_counter, 1);
                return m_counter;
            }
        }
    }

private:
    MarkTable &m_marks;
    quint32 m_counter = 0;
};

bool isPageDictionary(const QBPDFObjectPtr &object)
{
    const auto dictionary = object ? object->asDictionary() : nullptr;
    return dictionary && QBPDFStringValueOf(dictionary->type()) == u"Page";
}

// Whether a reference in a copy still leads into another document.
bool leadsElsewhere(const QBPDFObjectPtr &value, const QBPDFDocument &destination)
{
    if (!value || value->objectType() != QBPDFObjectTypeReference)
        return false;
    const QBPDFObjectPtr target = value->resolvedObject();
    return target && target->objectNumber() != 0 && target->document().get() != &destination;
}

// Drops the entries of `copy` (not below it: every copy is cleaned) that still lead into a
// source document, such as a field's parent that was not taken.
void dropReferencesElsewhere(const QBPDFObjectPtr &copy, const QBPDFDocument &destination)
{
    QBPDFArrayList pending{copy};
    const auto nested = [&pending](const QBPDFObjectPtr &value) {
        if (value && value->objectType() != QBPDFObjectTypeReference)
            pending.append(value);
    };
    while (!pending.isEmpty()) {
        const QBPDFObjectPtr current = pending.takeLast();
        const QBPDFObjectType type = current->objectType();
        if (type != QBPDFObjectTypeArray && type != QBPDFObjectTypeDictionary && type != QBPDFObjectTypeStream)
            continue;
        ContainerEdit edit(current);
        if (type == QBPDFObjectTypeArray) {
            const QBPDFArrayList elements = current->arrayValue();
            for (qsizetype index = 0; index < elements.size(); ++index) {
                if (leadsElsewhere(elements.at(index), destination))
                    edit.setElement(index, QBPDFMakeNull());
                else
                    nested(elements.at(index));
            }
        } else {
            const QBPDFDictionaryMap entries = current->dictionaryValue();
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                if (leadsElsewhere(it.value(), destination))
                    edit.setEntry(it.key(), nullptr);
                else
                    nested(it.value());
            }
        }
        edit.apply();
    }
}

// A link whose explicit destination lost its page (a page that was not taken).
bool isDeadLink(const QBPDFObjectPtr &annotation)
{
    const auto dictionary = annotation ? annotation->asDictionary() : nullptr;
    if (!dictionary || QBPDFStringValueOf(dictionary->subtype()) != u"Link")
        return false;
    QBPDFObjectPtr destination = dictionary->object(QStringLiteral("Dest"));
    if (!destination) {
        const auto action = dictionary->dictionaryFor(QStringLiteral("A"));
        if (action && QBPDFStringValueOf(action->object(QStringLiteral("S"))) == u"GoTo")
            destination = action->object(QStringLiteral("D"));
    }
    const auto array = destination ? destination->asArray() : nullptr;
    const QBPDFArrayList elements = array ? array->arrayValue() : QBPDFArrayList();
    return array && (elements.isEmpty() || !elements.first() || elements.first()->objectType() == QBPDFObjectTypeNull);
}

void dropDeadLinks(const std::shared_ptr<QBPDFObjectDictionary> &page)
{
    const auto annotations = page->arrayFor(QStringLiteral("Annots"));
    if (!annotations)
        return;
    QBPDFArrayList kept = annotations->arrayValue();
    const auto removed = kept.removeIf(isDeadLink);
    if (removed > 0)
        annotations->setArrayValue(kept);
}

// A name or string that names a destination of its document.
bool isNamedDestination(const QBPDFObjectPtr &value)
{
    return value && (value->objectType() == QBPDFObjectTypeName || value->objectType() == QBPDFObjectTypeString);
}

// A new array of the explicit destination a name of `source` stands for: the walk then leads its
// page to the page's copy. None for a name `source` does not know.
QBPDFObjectPtr explicitDestination(const QBPDFObjectPtr &name, const QBPDFDocument &source)
{
    const QBPDFObjectPtr resolved = source.resolveDestination(name);
    const auto array = resolved ? resolved->resolvedObject()->asArray() : nullptr;
    return array ? QBPDFMakeArray(array->arrayValue()) : nullptr;
}

// The go-to action with its named destination made explicit, or none when it names none.
std::shared_ptr<QBPDFObjectDictionary> withExplicitDestination(const std::shared_ptr<QBPDFObjectDictionary> &action,
                                                               const QBPDFDocument &source)
{
    if (!action || QBPDFStringValueOf(action->object(QStringLiteral("S"))) != u"GoTo")
        return nullptr;
    const QBPDFObjectPtr named = action->object(QStringLiteral("D"));
    const QBPDFObjectPtr explicitOne = isNamedDestination(named) ? explicitDestination(named, source) : nullptr;
    if (!explicitOne)
        return nullptr;
    QBPDFDictionaryMap entries = action->dictionaryValue();
    entries.insert(QStringLiteral("D"), explicitOne);
    return QBPDFMakeDictionary(entries);
}

// Named destinations stay behind with their document's name trees: a copied link, or go-to
// action, that names one leads to its page instead.
void makeNamedDestinationsExplicit(const QBPDFObjectPtr &copy, const QBPDFDocument &source)
{
    const auto dictionary = copy->asDictionary();
    if (!dictionary)
        return;
    const QBPDFObjectPtr dest = dictionary->object(QStringLiteral("Dest"));
    if (isNamedDestination(dest)) {
        if (const QBPDFObjectPtr explicitOne = explicitDestination(dest, source))
            dictionary->setObject(QStringLiteral("Dest"), explicitOne);
    }
    if (const auto action = withExplicitDestination(dictionary, source)) {
        dictionary->setObject(QStringLiteral("D"), action->object(QStringLiteral("D")));
        return;
    }
    // An action written into the link itself is no object of its own, so the walk hands it to no one.
    const QBPDFObjectPtr inlineAction = dictionary->object(QStringLiteral("A"));
    if (inlineAction && inlineAction->objectType() == QBPDFObjectTypeDictionary) {
        if (const auto action = withExplicitDestination(inlineAction->asDictionary(), source))
            dictionary->setObject(QStringLiteral("A"), action);
    }
}

// The page dictionaries of `pages` grouped by their documents, in the order documents first appear.
QList<std::pair<std::shared_ptr<QBPDFDocument>, QList<std::shared_ptr<QBPDFObjectDictionary>>>>
pagesBySource(const QList<std::shared_ptr<QBPDFPage>> &pages)
{
    QList<std::pair<std::shared_ptr<QBPDFDocument>, QList<std::shared_ptr<QBPDFObjectDictionary>>>> groups;
    for (const auto &page : pages) {
        const auto source = page->pageDocument();
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto &entry) { return entry.first == source; });
        if (group == groups.end())
            group = groups.insert(groups.end(), {source, {}});
        group->second.append(page->pageDictionary());
    }
    return groups;
}

}

void PageTransfer::addObjectsForPages(const QList<std::shared_ptr<QBPDFPage>> &pages)
{
    QList<std::shared_ptr<QBPDFPage>> foreign;
    for (const auto &page : pages) {
        if (page && page->pageDocument().get() != &m_destination && page->pageDictionary() && !foreign.contains(page))
            foreign.append(page);
    }
    if (foreign.isEmpty())
        return;
    const auto destination = m_destination.shared_from_this();
    const auto holder = qbpdf::objectHolder(destination);
    MarkTable marks(m_destination.objectCount());
    if (const auto trailer = qbpdf::documentDetail(m_destination).trailer(); trailer && trailer->trailerDictionary())
        markFrom(trailer->trailerDictionary(), m_destination, marks, 1);
    NumberAllocator numbers(marks);

    // Every page copy is entered first, so that a link from one page taken to another leads to
    // the other's copy and the walk stops there instead of copying the page again.
    ObjectTranslation::Table table;
    QBPDFArrayList copies;
    for (const auto &page : foreign) {
        const quint32 number = numbers.next();
        const auto copy = page->pageDictionary()->copyWithDocument(holder, number, 0);
        // The page leaves its tree: what it inherited goes along, and the walk copies it.
        const QBPDFDictionaryMap inherited = InheritedPageEntries::of(*page->pageDictionary());
        for (auto it = inherited.cbegin(); it != inherited.cend(); ++it)
            std::static_pointer_cast<QBPDFObjectDictionary>(copy)->setObject(it.key(), it.value());
        table.enter(page->pageDictionary(), copy);
        copies.append(copy);
    }
    const auto copyOf = [&](const QBPDFObjectPtr &original) {
        const auto copy = original->copyWithDocument(holder, numbers.next(), 0);
        copies.append(copy);
        return copy;
    };
    const auto walk = [&](const QBPDFObjectPtr &copy, const QBPDFDocument &source) {
        ObjectTranslation::Visited visited;
        ObjectTranslation::subobjects(copy, table, visited, skipUpwardEntry, [&](const QBPDFObjectPtr &target) -> QBPDFObjectPtr {
            if (target->document().get() != &source)
                return nullptr;
            // A page that was not taken: whatever leads to it is dropped.
            if (isPageDictionary(target))
                return target;
            const auto taken = copyOf(target);
            makeNamedDestinationsExplicit(taken, source);
            return taken;
        });
    };
    for (qsizetype index = 0; index < foreign.size(); ++index)
        walk(copies.at(index), *foreign.at(index)->pageDocument());
    const auto form = FormTransfer::make(table, copyOf, walk);
    for (const auto &[source, pageDictionaries] : pagesBySource(foreign))
        form->carry(*source, pageDictionaries);
    for (const QBPDFObjectPtr &copy : std::as_const(copies)) {
        ObjectTranslation::fixReferences(copy, table);
        dropReferencesElsewhere(copy, m_destination);
        copy->setDocument(holder);
        m_destination.setObject(copy, copy->objectNumber(), 0);
    }
    form->placeInto(m_destination);
    const auto pagesObject = m_destination.pagesObject();
    for (qsizetype index = 0; index < foreign.size(); ++index) {
        const auto dictionary = std::static_pointer_cast<QBPDFObjectDictionary>(copies.at(index));
        if (pagesObject)
            dictionary->setObject(QStringLiteral("Parent"), QBPDFMakeReference(pagesObject));
        dropDeadLinks(dictionary);
        const auto &page = foreign.at(index);
        if (page->processedAnnotations())
            pageAnnotationFunctions().repointPageAnnotations(page->annotationImprints(), table);
        page->setPageDictionary(dictionary);
        page->setPageDocument(destination);
        page->resetContent();
    }
    m_destination.updatePagesObject();
}

void PageTransfer::removeObjectsForPages(const QList<std::shared_ptr<QBPDFPage>> &pages)
{
    MarkTable marks(m_destination.objectCount());
    for (const auto &page : pages) {
        if (page && page->pageDictionary())
            markFrom(page->pageDictionary(), m_destination, marks, -1);
    }
    for (const auto &page : m_destination.pages()) {
        if (!pages.contains(page) && page->pageDictionary())
            markFrom(page->pageDictionary(), m_destination, marks, 1);
    }
    const auto holder = qbpdf::objectHolder(m_destination.shared_from_this());
    for (quint32 number = 1; number < marks.length(); ++number) {
        if (marks.at(number) < 0) {
            const quint32 generation = marks.generation(number);
            m_destination.setObject(QBPDFMakeNullWithID(holder, number, generation), number, generation);
        }
    }
}

} // namespace qbpdf
