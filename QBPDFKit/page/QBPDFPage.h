#pragma once

#include "objects/QBPDFObjectTypes.h"

#include <memory>

// One page of a document: a page dictionary of the document and the page's two positions, in
// the document's page list (pageNumber) and among the root Pages kids that the rendering copy
// numbers (pageIndex). The page holds its document weakly; the document holds its pages.
class QBPDFPage : public std::enable_shared_from_this<QBPDFPage>
{
public:
    // A new page of `document` at position `number` (pageNumber and pageIndex) for `dictionary`.
    static std::shared_ptr<QBPDFPage> pageWithDocument(const std::shared_ptr<QBPDFDocument> &document, quint32 number,
                                                       const std::shared_ptr<QBPDFObjectDictionary> &dictionary);
    // Use pageWithDocument; pages live in std::shared_ptr.
    QBPDFPage(const std::shared_ptr<QBPDFDocument> &document, quint32 number,
              const std::shared_ptr<QBPDFObjectDictionary> &dictionary);
    virtual ~QBPDFPage();
    QBPDFPage(const QBPDFPage &) = delete;
    QBPDFPage &operator=(const QBPDFPage &) = delete;

    std::shared_ptr<QBPDFDocument> pageDocument() const { return m_document.lock(); }
    std::shared_ptr<QBPDFObjectDictionary> pageDictionary() const { return m_pageDictionary; }
    // Rebinds the page to a re-read or replaced dictionary.
    void setPageDictionary(const std::shared_ptr<QBPDFObjectDictionary> &dictionary);
    // The page dictionary's object number (0 for a direct dictionary or none).
    quint32 objectNumber() const;

    quint32 pageNumber() const { return m_pageNumber; }
    void setPageNumber(quint32 pageNumber) { m_pageNumber = pageNumber; }
    quint32 pageIndex() const { return m_pageIndex; }
    void setPageIndex(quint32 pageIndex) { m_pageIndex = pageIndex; }

private:
    std::weak_ptr<QBPDFDocument> m_document;
    std::shared_ptr<QBPDFObjectDictionary> m_pageDictionary;
    quint32 m_pageNumber = 0;
    quint32 m_pageIndex = 0;
};
