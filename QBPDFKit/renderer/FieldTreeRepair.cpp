/*
 * Walks the form's field tree from Fields down through Kids, rewriting only lists that lose an
 * entry. Both levels go through firstListings, whose set of met references spans the whole walk: a
 * reference is queued at most once, so a cycle ends. Changed lists go into copies of their
 * dictionaries, which the cross-reference table then holds as modified objects.
 */
#include "renderer/FieldTreeRepair.h"

#include <Array.h>
#include <Catalog.h>
#include <Dict.h>
#include <PDFDoc.h>
#include <XRef.h>

namespace qbpdf {

FieldTreeRepair::FieldTreeRepair(PDFDoc &document) : m_document(document) {}

int FieldTreeRepair::run()
{
    Object *form = m_document.getCatalog()->getAcroForm();
    if (!form || !form->isDict())
        return 0;
    Object fields = form->dictLookup("Fields");
    if (!fields.isArray())
        return 0;
    Object kept = firstListings(*fields.getArray());
    if (m_dropped > 0)
        keepFields(std::move(kept));
    // Depth first with a list of its own: a tree thousands of levels deep needs no stack.
    while (!m_unvisited.empty()) {
        const Ref field = m_unvisited.back();
        m_unvisited.pop_back();
        visit(field);
    }
    return m_dropped;
}

void FieldTreeRepair::keepFields(Object &&fields)
{
    XRef *xref = m_document.getXRef();
    Object *form = m_document.getCatalog()->getAcroForm();
    form->dictSet("Fields", std::move(fields));
    Object catalog = xref->getCatalog();
    if (!catalog.isDict())
        return;
    // Read without resolving, to tell a form with an object number of its own from one written
    // inside the catalog, where the catalog itself has to be replaced.
    const Object &formEntry = catalog.dictLookupNF("AcroForm");
    if (formEntry.isRef()) {
        Object changed(form->getDict()->copy(xref));
        xref->setModifiedObject(&changed, formEntry.getRef());
    } else {
        Object changed(catalog.getDict()->copy(xref));
        changed.dictSet("AcroForm", form->copy());
        xref->setModifiedObject(&changed, Ref{xref->getRootNum(), xref->getRootGen()});
    }
}

Object FieldTreeRepair::firstListings(const Array &listing)
{
    auto *kept = new Array(m_document.getXRef());
    for (int index = 0; index < listing.getLength(); ++index) {
        // The unresolved entry is needed, as its reference is the field's identity: [5 0 R, 6 0 R,
        // 5 0 R] keeps two entries and counts one dropped.
        const Object &entry = listing.getNF(index);
        if (entry.isRef() && !m_met.insert(entry.getRef()).second) {
            ++m_dropped;
            continue;
        }
        // An entry that is not a reference is kept but not queued.
        if (entry.isRef())
            m_unvisited.push_back(entry.getRef());
        kept->add(entry.copy());
    }
    return Object(kept);
}

void FieldTreeRepair::visit(Ref field)
{
    XRef *xref = m_document.getXRef();
    Object dictionary = xref->fetch(field);
    if (!dictionary.isDict())
        return;
    Object kids = dictionary.dictLookup("Kids");
    if (!kids.isArray())
        return;
    // The counter runs over the whole document, so only its change tells whether this list lost
    // anything.
    const int droppedBefore = m_dropped;
    Object kept = firstListings(*kids.getArray());
    if (m_dropped == droppedBefore)
        return;
    Object changed(dictionary.getDict()->copy(xref));
    changed.dictSet("Kids", std::move(kept));
    xref->setModifiedObject(&changed, field);
}

} // namespace qbpdf
