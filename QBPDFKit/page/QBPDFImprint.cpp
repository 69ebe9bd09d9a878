/*
 * Makes and copies imprints and guards the file name in their dictionary: setDictionary carries a
 * stored name over, and removeFileName lets go of it.
 */
#include <QBPDFKit/page/QBPDFImprint.h>

#include "page/PageHost.h"

std::shared_ptr<QBPDFImprint> QBPDFImprint::imprintWithData(const QByteArray &data, QPointF location)
{
    std::shared_ptr<QBPDFDocument> document;
    // Data that is empty or cannot be opened still gives an imprint, one without a document.
    if (!data.isEmpty()) {
        if (auto opened = qbpdf::PageHost::installed().openFirstPage(data))
            document = opened->document;
    }
    return std::make_shared<QBPDFImprint>(document, location);
}

std::shared_ptr<QBPDFImprint> QBPDFImprint::copyImprint() const
{
    auto duplicate = std::make_shared<QBPDFImprint>(m_document, m_location);
    duplicate->m_matrix = m_matrix;
    duplicate->m_size = m_size;
    duplicate->m_dictionary = m_dictionary;
    return duplicate;
}

void QBPDFImprint::setDictionary(const QVariantMap &dictionary)
{
    const QString fileNameKey = QString::fromLatin1(kFileNameKey);
    QVariantMap stored = dictionary;
    // The stored name wins over one in the new map; call removeFileName first to change it.
    if (m_dictionary && m_dictionary->contains(fileNameKey))
        stored.insert(fileNameKey, m_dictionary->value(fileNameKey));
    m_dictionary = stored;
}

void QBPDFImprint::removeFileName()
{
    if (m_dictionary)
        m_dictionary->remove(QString::fromLatin1(kFileNameKey));
}
