#pragma once

#include <Object.h>

#include <set>
#include <vector>

class Array;
class PDFDoc;

namespace qbpdf {

// The renderer builds a document's form by following every path through the field tree, each
// path on its own: a tree that lists a kid twice at every level has 2^levels paths and keeps it
// busy for ever. This pass visits each field once and drops every later listing of one already
// met (a repeat or a cycle) from the document's objects in memory, before anything reads its
// form. The renderer draws no fields, so nothing it draws changes.
class FieldTreeRepair
{
public:
    explicit FieldTreeRepair(PDFDoc &document);

    // Drops the repeated listings; how many were dropped.
    int run();
    // The fields the last run met.
    std::size_t fieldCount() const { return m_met.size(); }

private:
    // Puts the form's kept list of fields in the catalog's copy of the form, which the form is
    // built from, and in the document's objects, which a copy saved from it writes.
    void keepFields(Object &&fields);
    // The entries of `listing` without the fields met before; counts those dropped and queues
    // the new ones for a visit.
    Object firstListings(const Array &listing);
    void visit(Ref field);

    PDFDoc &m_document;
    std::set<Ref> m_met;
    std::vector<Ref> m_unvisited;
    int m_dropped = 0;
};

} // namespace qbpdf
