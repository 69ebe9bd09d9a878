#include <QBPDFKit/page/QBPDFPage.h>

#include "page/StoredImprintReader.h"

#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/support/NotificationCenter.h>

using namespace Qt::StringLiterals;

bool QBPDFPage::setupImprints()
{
    qbpdf::StoredImprintReader reader(m_pageDictionary);
    const auto imprints = reader.readImprints();
    m_pageImprints.append(imprints);
    m_imprintFormNames.append(reader.readNames());
    return !imprints.isEmpty();
}

bool QBPDFPage::hasImprints() const
{
    return qbpdf::StoredImprintReader(m_pageDictionary).hasImprints();
}

void QBPDFPage::addImprint(const std::shared_ptr<QBPDFImprint> &imprint)
{
    m_pageImprints.append(imprint);
}

void QBPDFPage::insertImprint(const std::shared_ptr<QBPDFImprint> &imprint, qsizetype index)
{
    m_pageImprints.insert(std::clamp(index, qsizetype(0), m_pageImprints.size()), imprint);
}

void QBPDFPage::removeImprint(const std::shared_ptr<QBPDFImprint> &imprint)
{
    m_pageImprints.removeAll(imprint);
}

void QBPDFPage::removeImprintAtIndex(qsizetype index)
{
    if (index >= 0 && index < m_pageImprints.size())
        m_pageImprints.removeAt(index);
}

void QBPDFPage::setPageImprints(const QList<std::shared_ptr<QBPDFImprint>> &imprints)
{
    m_pageImprints = imprints;
    qbpdf::NotificationCenter::defaultCenter().post(u"imprints"_s, shared_from_this());
}
