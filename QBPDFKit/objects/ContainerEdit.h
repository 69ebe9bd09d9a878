#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QStringList>

namespace qbpdf {

// Changes to the entries of one array, dictionary or stream dictionary, gathered while its
// entries are read and stored in one step: storing entry by entry would copy the whole value
// once per changed entry, which is quadratic on large arrays. Calling thread.
class ContainerEdit
{
public:
    explicit ContainerEdit(const QBPDFObjectPtr &container);

    // Sets the element at `index` (an array's).
    void setElement(qsizetype index, const QBPDFObjectPtr &value);
    // Sets the entry (a dictionary's); none removes it.
    void setEntry(const QString &key, const QBPDFObjectPtr &value);
    // Stores what was gathered; nothing when nothing changed.
    void apply();

private:
    QBPDFObjectPtr m_container;
    QBPDFArrayList m_elements;
    bool m_elementsChanged = false;
    QBPDFDictionaryMap m_additions;
    QStringList m_removals;
};

} // namespace qbpdf
