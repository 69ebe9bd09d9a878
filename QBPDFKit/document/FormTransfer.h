#pragma once

#include "objects/ObjectTranslation.h"

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QList>
#include <QSet>
#include <functional>

class QBPDFDocument;

namespace qbpdf {

// Takes the interactive form along with pages that move to another document: the fields above
// the pages' widgets (their kids cut to what moves), and the form's calculation order, default
// appearance, resources and appearance flag. The fields are copied like the pages' objects, so
// that the widgets' /Parent leads to the copies; the form joins the destination's form. Fields
// sit in the annotation layer, which defines this class.
class FormTransfer
{
public:
    // `copy` gives an object of the source a copy under a new number of the destination, which
    // is re-pointed with the pages' copies; `walk` copies what a copy reaches in `source`.
    using Copy = std::function<QBPDFObjectPtr(const QBPDFObjectPtr &original)>;
    using Walk = std::function<void(const QBPDFObjectPtr &copy, const QBPDFDocument &source)>;

    FormTransfer(ObjectTranslation::Table &table, Copy copy, Walk walk);

    // The fields of the widgets on `pages` (page dictionaries of `source`, already copied) and
    // the source's form entries that concern them.
    void carry(const QBPDFDocument &source, const QList<std::shared_ptr<QBPDFObjectDictionary>> &pages);
    // Once every copy is re-pointed: the carried forms joined into the destination's catalog.
    void placeInto(QBPDFDocument &destination) const;

private:
    void takeChain(const std::shared_ptr<QBPDFObjectDictionary> &widget);
    QBPDFObjectPtr copiedField(const std::shared_ptr<QBPDFObjectDictionary> &field);
    void linkCopies();
    QBPDFArrayList translated(const QBPDFObjectPtr &list) const;

    ObjectTranslation::Table &m_table;
    Copy m_copy;
    Walk m_walk;
    // The dictionaries of the source that move: widgets and the fields above them.
    QSet<const void *> m_moving;
    QList<std::shared_ptr<QBPDFObjectDictionary>> m_fields;
    QList<std::shared_ptr<QBPDFObjectDictionary>> m_roots;
    // Each dictionary that moves with the field above it.
    QList<std::pair<std::shared_ptr<QBPDFObjectDictionary>, std::shared_ptr<QBPDFObjectDictionary>>> m_parents;
    QList<std::shared_ptr<QBPDFObjectDictionary>> m_parentless;
    QList<QBPDFObjectPtr> m_forms;
    bool m_loggedMissingParent = false;
};

} // namespace qbpdf
