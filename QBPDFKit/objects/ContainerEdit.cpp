/*
 * Collects changes to one container and stores them when apply is called, as a whole new array
 * value or as one set of added and removed entries.
 */
#include "objects/ContainerEdit.h"

#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

namespace qbpdf {

ContainerEdit::ContainerEdit(const QBPDFObjectPtr &container) : m_container(container) { }

void ContainerEdit::setElement(qsizetype index, const QBPDFObjectPtr &value)
{
    // The elements are copied at the first change only; copying again would lose earlier changes.
    if (!m_elementsChanged)
        m_elements = m_container->arrayValue();
    m_elementsChanged = true;
    if (index < m_elements.size())
        m_elements[index] = value;
}

void ContainerEdit::setEntry(const QString &key, const QBPDFObjectPtr &value)
{
    if (value) {
        m_additions.insert(key, value);
        // A key is never both added and removed, so the last call for it wins.
        m_removals.removeAll(key);
    } else {
        m_additions.remove(key);
        m_removals.append(key);
    }
}

void ContainerEdit::apply()
{
    if (m_elementsChanged) {
        if (const auto array = std::dynamic_pointer_cast<QBPDFObjectArray>(m_container))
            array->setArrayValue(m_elements);
        return;
    }
    if (m_additions.isEmpty() && m_removals.isEmpty())
        return;
    // A stream's entries live in its dictionary.
    if (const auto dictionary = m_container->resolvedDictionary())
        dictionary->addEntriesFromDictionary(m_additions, m_removals);
}

} // namespace qbpdf
