#include "HeadlessPageView.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"

namespace {

constexpr double kPageGap = 10;

} // namespace

HeadlessPageView::HeadlessPageView(std::shared_ptr<RZPDFDocument> document, float zoom, EditingSettings settings)
    : m_document(std::move(document)), m_zoom(zoom), m_settings(settings)
{
    double top = 0;
    for (qsizetype i = 0; i < m_document->pageCount(); ++i) {
        m_pageTops.append(top);
        top -= m_document->pageAtIndex(i)->bounds().height() + kPageGap;
    }
}

QRectF HeadlessPageView::viewRectForPage(qsizetype index) const
{
    const QRectF bounds = m_document->pageAtIndex(index)->bounds();
    return {0, m_pageTops.at(index) - bounds.height(), bounds.width(), bounds.height()};
}
