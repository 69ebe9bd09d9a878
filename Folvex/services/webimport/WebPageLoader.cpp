/*
 * Turns a web address into an opened PDF document. The constructor gives up room at the foot of
 * the layout and builds the printer from it; load hands the printed bytes to documentFrom, which
 * opens them, sets the attributes and stamps the address. Printing and stamping both read the
 * margins of m_layout, so a change to one must suit the other.
 */
#include "services/webimport/WebPageLoader.h"

#include "model/commands/PageStamps.h"
#include "services/webimport/WebPagePrinter.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QColor>
#include <QCoreApplication>
#include <QFont>

using namespace Qt::StringLiterals;

WebPageLoader::WebPageLoader(const QPageLayout &layout, bool includeURLs) : m_layout(layout), m_includeURLs(includeURLs)
{
    // The engine prints into the layout's printable area: the footer's band comes off it.
    if (m_includeURLs) {
        QMarginsF margins = m_layout.margins(QPageLayout::Point);
        margins.setBottom(margins.bottom() + kFooterHeight);
        // setMargins takes its numbers in the layout's current units, so the switch to points
        // comes first: a bottom margin of 36 pt becomes 48. Clearing the minimum margins keeps
        // them from making setMargins refuse the new values.
        m_layout.setUnits(QPageLayout::Point);
        m_layout.setMinimumMargins({});
        m_layout.setMargins(margins);
    }
    m_printer = WebPagePrinter::create(m_layout, &m_unavailableReason);
}

WebPageLoader::~WebPageLoader() = default;

void WebPageLoader::load(const QUrl &url, Result result)
{
    if (!m_printer) {
        // Queued, so that the caller hears of the failure only after load has returned, as with a
        // printed page.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [result] { result(nullptr); }, Qt::QueuedConnection);
        return;
    }
    m_printer->load(url, [this, url, result](const QByteArray &pdf, const QString &title) {
        result(pdf.isEmpty() ? nullptr : documentFrom(pdf, url, title));
    });
}

void WebPageLoader::stopAll()
{
    if (m_printer)
        m_printer->stopAll();
}

std::shared_ptr<QBPDFDocument> WebPageLoader::documentFrom(const QByteArray &pdf, const QUrl &url,
                                                           const QString &title) const
{
    const auto document = QBPDFDocument::initWithData(pdf);
    if (!document || document->pageCount() == 0)
        return nullptr;
    // Starts from the attributes the PDF already has, so entries not set here stay.
    QVariantMap attributes = document->documentAttributes();
    attributes.insert(u"Title"_s, title);
    attributes.insert(u"Subject"_s, url.path());
    attributes.insert(u"Creator"_s, u"FolvexHTMLConversion"_s);
    attributes.insert(u"Producer"_s, u"Folvex"_s);
    document->setDocumentAttributes(attributes);
    if (m_includeURLs) {
        QFont font(u"Helvetica"_s);
        font.setPointSizeF(10);
        const QColor darkGrey = QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3);
        const QMarginsF margins = m_layout.margins(QPageLayout::Point);
        const QString address = url.toString(QUrl::FullyEncoded);
        for (const auto &page : document->pages()) {
            const QRectF box = page->mediaBox();
            // The bottom margin already includes the footer's height. With 48 pt the band runs
            // from 36 to 48 above the box's lower edge, just under the printed area.
            const QRectF band(box.x() + margins.left(), box.y() + margins.bottom() - kFooterHeight,
                              box.width() - margins.left() - margins.right(), kFooterHeight);
            PageStamps::stampFooterLine(*page, address, band, font, darkGrey);
        }
    }
    return document;
}
