#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QList>
#include <QStringList>
#include <memory>
#include <set>

// Merges identical fonts and colour spaces of a set of pages: of each group of objects with
// identical content (the font or colour space together with what it refers to) one is kept,
// and the references in the pages' resources and below them are pointed at it. Works in
// place in the document's store; deletes nothing and writes no file. Caller's thread; nothing
// else may edit the pages' objects meanwhile.
class QBPDFKIT_EXPORT QBPDFResourceCompactor
{
public:
    // Keeps, in order, the elements that are page dictionaries (Type Page); ignores the rest.
    explicit QBPDFResourceCompactor(const QBPDFArrayList &objects);

    // "Font" and "ColorSpace".
    QStringList resourceFieldsToCollect() const { return m_resourceFieldsToCollect; }
    QList<std::shared_ptr<QBPDFObjectDictionary>> pageDictionaries() const { return m_pageDictionaries; }

    // Merges colour spaces, then fonts; the numbers of the references that were replaced. The
    // objects so numbered stay in the store, and may still be used from places the merge does
    // not reach (inherited resources, pages not given). A second run on unchanged pages
    // replaces nothing.
    std::set<quint32> compactResources();

private:
    QStringList m_resourceFieldsToCollect;
    QList<std::shared_ptr<QBPDFObjectDictionary>> m_pageDictionaries;
};
