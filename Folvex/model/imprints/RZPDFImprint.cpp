#include "model/imprints/RZPDFImprint.h"

#include <QBPDFKit/page/QBPDFImprint.h>

RZPDFImprint::RZPDFImprint(const std::shared_ptr<QBPDFImprint> &pdfImprint, const std::shared_ptr<RZPDFPage> &page)
    : m_page(page), m_pdfImprint(pdfImprint)
{
}

std::shared_ptr<RZPDFImprint> RZPDFImprint::imprintWith(const std::shared_ptr<QBPDFImprint> &pdfImprint,
                                                        const std::shared_ptr<RZPDFPage> &page)
{
    return std::shared_ptr<RZPDFImprint>(new RZPDFImprint(pdfImprint, page));
}

QRectF RZPDFImprint::bounds() const
{
    return m_pdfImprint ? m_pdfImprint->rect() : QRectF();
}

qint32 RZPDFImprint::layer() const
{
    return m_pdfImprint && m_pdfImprint->flatten() ? -1 : 0;
}
