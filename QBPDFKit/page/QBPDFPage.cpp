#include "page/QBPDFPage.h"

#include "objects/QBPDFObjectDictionary.h"

std::shared_ptr<QBPDFPage> QBPDFPage::pageWithDocument(const std::shared_ptr<QBPDFDocument> &document, quint32 number,
                                                       const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    return std::make_shared<QBPDFPage>(document, number, dictionary);
}

QBPDFPage::QBPDFPage(const std::shared_ptr<QBPDFDocument> &document, quint32 number,
                     const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
    : m_document(document)
    , m_pageDictionary(dictionary)
    , m_pageNumber(number)
    , m_pageIndex(number)
{
}

QBPDFPage::~QBPDFPage() = default;

void QBPDFPage::setPageDictionary(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    m_pageDictionary = dictionary;
}

quint32 QBPDFPage::objectNumber() const
{
    return m_pageDictionary ? m_pageDictionary->objectNumber() : 0;
}
