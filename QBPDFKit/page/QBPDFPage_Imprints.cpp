#include <QBPDFKit/page/QBPDFPage.h>

#include "page/PageSeldomState.h"
#include "page/StoredImprintReader.h"

#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/support/NotificationCenter.h>

using namespace Qt::StringLiterals;

bool QBPDFPage::setupImprints()
{
    qbpdf::StoredImprintReader reader(m_pageDictionary);
    const auto imprints = reader.readImprints();
    m_seldom->imprints.append(imprints);
    m_seldom->imprintFormNames.append(reader.readNames());
    return !imprints.isEmpty();
}

const QStringList &QBPDFPage::imprintFormNames() const
{
    static const QStringList none;
    const qbpdf::PageSeldomState *seldom = m_seldom.ifMade();
    return seldom ? seldom->imprintFormNames : none;
}

void QBPDFPage::setImprintFormNames(const QStringList &names)
{
    m_seldom->imprintFormNames = names;
}

const QList<std::shared_ptr<QBPDFImprint>> &QBPDFPage::contentImprints() const
{
    static const QList<std::shared_ptr<QBPDFImprint>> none;
    const qbpdf::PageSeldomState *seldom = m_seldom.ifMade();
    return seldom ? seldom->imprints : none;
}

bool QBPDFPage::hasImprints() const
{
    return qbpdf::StoredImprintReader(m_pageDictionary).hasImprints();
}

void QBPDFPage::addImprint(const std::shared_ptr<QBPDFImprint> &imprint)
{
    m_seldom->imprints.append(imprint);
}

void QBPDFPage::insertImprint(const std::shared_ptr<QBPDFImprint> &imprint, qsizetype index)
{
    QList<std::shared_ptr<QBPDFImprint>> &imprints = m_seldom->imprints;
    imprints.insert(std::clamp(index, qsizetype(0), imprints.size()), imprint);
}

void QBPDFPage::removeImprint(const std::shared_ptr<QBPDFImprint> &imprint)
{
    if (qbpdf::PageSeldomState *seldom = m_seldom.ifMade())
        seldom->imprints.removeAll(imprint);
}

void QBPDFPage::removeImprintAtIndex(qsizetype index)
{
    qbpdf::PageSeldomState *seldom = m_seldom.ifMade();
    if (seldom && index >= 0 && index < seldom->imprints.size())
        seldom->imprints.removeAt(index);
}

void QBPDFPage::setPageImprints(const QList<std::shared_ptr<QBPDFImprint>> &imprints)
{
    m_seldom->imprints = imprints;
    qbpdf::NotificationCenter::defaultCenter().post(u"imprints"_s, shared_from_this());
}
