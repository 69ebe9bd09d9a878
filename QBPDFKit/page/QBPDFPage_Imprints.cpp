#include <QBPDFKit/page/QBPDFPage.h>
#include "page/QBPDFPagePrivate.h"

#include "page/PageSeldomState.h"
#include "page/StoredImprintReader.h"

#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/support/NotificationCenter.h>

using namespace Qt::StringLiterals;

bool QBPDFPage::setupImprints()
{
    qbpdf::StoredImprintReader reader(m_pageDictionary);
    const auto imprints = reader.readImprints();
    d->seldom().imprints.append(imprints);
    d->seldom().imprintFormNames.append(reader.readNames());
    return !imprints.isEmpty();
}

const QList<std::shared_ptr<QBPDFImprint>> &QBPDFPage::contentImprints() const
{
    static const QList<std::shared_ptr<QBPDFImprint>> none;
    const qbpdf::PageSeldomState *seldom = d->seldomIfMade();
    return seldom ? seldom->imprints : none;
}

bool QBPDFPage::hasImprints() const
{
    return qbpdf::StoredImprintReader(m_pageDictionary).hasImprints();
}

void QBPDFPage::addImprint(const std::shared_ptr<QBPDFImprint> &imprint)
{
    d->seldom().imprints.append(imprint);
}

void QBPDFPage::insertImprint(const std::shared_ptr<QBPDFImprint> &imprint, qsizetype index)
{
    QList<std::shared_ptr<QBPDFImprint>> &imprints = d->seldom().imprints;
    imprints.insert(std::clamp(index, qsizetype(0), imprints.size()), imprint);
}

void QBPDFPage::removeImprint(const std::shared_ptr<QBPDFImprint> &imprint)
{
    if (qbpdf::PageSeldomState *seldom = d->seldomIfMade())
        seldom->imprints.removeAll(imprint);
}

void QBPDFPage::removeImprintAtIndex(qsizetype index)
{
    qbpdf::PageSeldomState *seldom = d->seldomIfMade();
    if (seldom && index >= 0 && index < seldom->imprints.size())
        seldom->imprints.removeAt(index);
}

void QBPDFPage::setPageImprints(const QList<std::shared_ptr<QBPDFImprint>> &imprints)
{
    d->seldom().imprints = imprints;
    qbpdf::NotificationCenter::defaultCenter().post(u"imprints"_s, shared_from_this());
}
