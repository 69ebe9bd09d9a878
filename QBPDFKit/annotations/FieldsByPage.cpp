/*
 * Finds the fields of one page through a cached index of positions in the form's fields array.
 * fieldsOnPage copies the page's candidate positions out of the shared index under the mutex, or
 * builds a new index with indexOf when the array or its length differs. Both paths then read each
 * candidate's /P again from the live array before returning it.
 */
#include "annotations/FieldsByPage.h"

#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

// The page the /P of a fields array entry points to, resolved; none without one.
QBPDFObjectPtr pageOf(const QBPDFObjectPtr &entry)
{
    const auto field = entry ? entry->asDictionary() : nullptr;
    const QBPDFObjectPtr page = field ? field->object(u"P"_s) : nullptr;
    return page ? page->resolvedObject() : nullptr;
}

} // namespace

FieldsByPage &FieldsByPage::shared()
{
    static FieldsByPage index;
    return index;
}

FieldsByPage::Index FieldsByPage::indexOf(const std::shared_ptr<QBPDFObjectArray> &fields)
{
    const QBPDFArrayList &entries = fields->arrayValue();
    Index index{fields, entries.size(), {}, {}};
    for (qsizetype place = 0; place < entries.size(); ++place) {
        const QBPDFObjectPtr page = pageOf(entries.at(place));
        if (!page)
            continue;
        // Pages with the same number and generation share a key even when they are different
        // instances in memory. Number 0 identifies nothing, so such a page is keyed by address.
        if (page->objectNumber() != 0)
            index.byNumber[{page->objectNumber(), page->generation()}].append(place);
        else
            index.byAddress[page.get()].append(place);
    }
    return index;
}

QList<std::shared_ptr<QBPDFObjectDictionary>> FieldsByPage::fieldsOnPage(const std::shared_ptr<QBPDFObjectArray> &fields,
                                                                         const std::shared_ptr<QBPDFObjectDictionary> &page)
{
    if (!fields || !page)
        return {};
    // Resolving takes the objects' locks: the index is made and the candidates are checked
    // outside the index's own lock.
    FieldsByPage &shared = FieldsByPage::shared();
    // Must choose the key the same way as indexOf, or the lookup misses.
    const auto placesOf = [&page](const Index &index) {
        return page->objectNumber() != 0 ? index.byNumber.value({page->objectNumber(), page->generation()})
                                         : index.byAddress.value(page.get());
    };
    QList<qsizetype> candidates;
    bool current = false;
    {
        const std::lock_guard lock(shared.m_mutex);
        // A freed array locks to null and cannot equal `fields`, so a new array at the same
        // address is not mistaken for the old one.
        current = shared.m_index.fields.lock() == fields && shared.m_index.count == fields->arrayValue().size();
        if (current)
            candidates = placesOf(shared.m_index);
    }
    if (!current) {
        Index made = indexOf(fields);
        candidates = placesOf(made);
        // Threads that miss together each build an index and use their own candidates; the last
        // one stored stays.
        const std::lock_guard lock(shared.m_mutex);
        shared.m_index = std::move(made);
    }
    const QBPDFArrayList &entries = fields->arrayValue();
    QList<std::shared_ptr<QBPDFObjectDictionary>> onPage;
    for (const qsizetype place : std::as_const(candidates)) {
        // The bound covers an array that has become shorter since its positions were taken.
        const QBPDFObjectPtr entry = place < entries.size() ? entries.at(place) : nullptr;
        if (entry && page->isEqual(pageOf(entry)))
            onPage.append(entry->asDictionary());
    }
    return onPage;
}

} // namespace qbpdf
