#include "platform/PlatformPDFContext.h"

#include "platform/GuiApplication.h"

#include "support/Log.h"

#include <QPageLayout>
#include <QPageSize>

#include <cmath>

namespace qbpdf {

namespace {

// A page needs a size; an empty or broken box gets US Letter, as renderers give such pages.
QSizeF pageSizeFor(const QRectF &mediaBox)
{
    const QSizeF size = mediaBox.size();
    const bool usable = std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() >= 1
                        && size.height() >= 1;
    return usable ? size : QSizeF(612, 792);
}

QPageLayout layoutFor(const QRectF &mediaBox)
{
    const QPageSize size(pageSizeFor(mediaBox), QPageSize::Point, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

// Qt stamps the moment of writing as the creation date. These files are steps on the way to
// other output (a redrawn document, lifted drawings), which would then differ from run to
// run: the date is blanked, in place so that every offset stays right.
void blankCreationDate(QByteArray &pdf)
{
    const qsizetype start = pdf.indexOf("/CreationDate (");
    const qsizetype end = start < 0 ? -1 : pdf.indexOf(')', start);
    if (end > start)
        pdf.replace(start, end + 1 - start, QByteArray(end + 1 - start, ' '));
}

} // namespace

PlatformPDFContext::PlatformPDFContext() : m_buffer(&m_bytes), m_writer(&m_buffer)
{
    m_buffer.open(QIODevice::WriteOnly);
    // One device unit per point, so that pages are drawn in PDF's own units.
    m_writer.setResolution(72);
}

QPainter &PlatformPDFContext::beginPage(const QRectF &mediaBox)
{
    m_writer.setPageLayout(layoutFor(mediaBox));
    if (m_pageCount > 0)
        m_writer.newPage();
    else if (guiApplicationRunning())
        m_painter.begin(&m_writer);
    ++m_pageCount;
    m_painter.save();
    return m_painter;
}

void PlatformPDFContext::endPage()
{
    m_painter.restore();
}

QByteArray PlatformPDFContext::close()
{
    if (m_closed)
        return {};
    m_closed = true;
    if (m_pageCount == 0)
        return {};
    if (!m_painter.isActive()) {
        logLine(QStringLiteral("PDF drawing needs a GUI application"));
        return {};
    }
    m_painter.end();
    m_buffer.close();
    blankCreationDate(m_bytes);
    return m_bytes;
}

} // namespace qbpdf
