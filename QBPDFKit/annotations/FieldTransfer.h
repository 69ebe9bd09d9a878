#pragma once

#include "document/FormTransfer.h"

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QList>
#include <QSet>
#include <functional>

class QBPDFDocument;

namespace qbpdf {

// The annotation layer's FormTransfer: fields and their chains of parents, copied and joined.
class FieldTransfer final : public FormTransfer
{
public:
    FieldTransfer(ObjectTranslation::Table &table, Copy copy, Walk walk);
    void carry(const QBPDFDocument &source, const QList<std::shared_ptr<QBPDFObjectDictionary>> &pages) override;
    void placeInto(QBPDFDocument &destination) const override;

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
