#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QString>
#include <QtGlobal>

class QBPDFPage;

namespace qbpdf {

// Stores a page's application page objects (QBPDFPage::contentImprints) into the page's own
// objects in its document, the form saved files keep them in and pages read back on open:
// one Form XObject per page object ("FolvexImprint<n>", or "FolvexFlattened<n>" for one merged
// into the page) in the page's XObject resources, its drawing stream after the page content,
// "FolvexImprints" listing the drawing streams, and the page content wrapped in one pair of
// marker streams ("q" … "Q") so that its graphics state does not reach the page objects.
// What an earlier store left of the page's own page objects is replaced: their streams and
// forms leave the page and its marker pair is reused. Flattened ones stay (they are page
// content now), and so do streams listed for forms that were never read back as page objects.
// One writer serves one save: the name counter runs on from page to page. Main thread; the
// document must not change meanwhile.
class PageImprintWriter
{
public:
    void writePage(QBPDFPage &page);

private:
    // "FolvexImprint<n>" or "FolvexFlattened<n>" from the counter, skipping names the page's
    // XObjects already hold.
    QString createName(bool flattened, const QBPDFDictionaryMap &xObjects);

    quint32 m_nameCount = 0;
};

} // namespace qbpdf
