/*
 * Stacks the document's pages in one column of view space and answers the view's requests with
 * printed lines or by passing them to the in-place editor. Page tops are worked out on demand from
 * the page heights and then kept, so a page's height is taken as fixed once read. Opening, testing
 * and closing an editor go through m_editing, which gets the form scripts from this object.
 */
#include "HeadlessPageView.h"

#include "DocCommand.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/PointerEvent.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>

using namespace Qt::StringLiterals;

namespace {

constexpr double kPageGap = 10;

} // namespace

// The scripts are built from m_document, not from the parameter, which has been moved from by
// then. The callback given to m_editing holds this object's address, so it must not outlive the
// object.
HeadlessPageView::HeadlessPageView(std::shared_ptr<RZPDFDocument> document, float zoom, EditingSettings settings)
    : m_document(std::move(document)), m_scripts(m_document, [] { return true; }, [](std::function<void()> work) { work(); }),
      m_settings(settings), m_editing([this] { return &m_scripts; })
{
    m_zoom.setZoom(zoom);
}

HeadlessPageView::~HeadlessPageView() = default;

double HeadlessPageView::pageTop(qsizetype index) const
{
    // Pages are read up to the one asked for only, so a long document opens no faster than it is used.
    if (m_pageTops.isEmpty())
        m_pageTops.append(0);
    // With pages 800 and 600 high the tops are 0, -810 and -1420, each one page height and one gap
    // below the last. The page at index 1 then covers y from -1410 to -810.
    while (m_pageTops.size() <= index) {
        const qsizetype above = m_pageTops.size() - 1;
        m_pageTops.append(m_pageTops.last() - m_document->pageAtIndex(above)->bounds().height() - kPageGap);
    }
    return m_pageTops.at(index);
}

QRectF HeadlessPageView::viewRectForPage(qsizetype index) const
{
    const QRectF bounds = m_document->pageAtIndex(index)->bounds();
    return {0, pageTop(index) - bounds.height(), bounds.width(), bounds.height()};
}

void HeadlessPageView::offerToOpenURL(const QUrl &url)
{
    writeLine(u"open "_s + url.toString());
}

void HeadlessPageView::openLinkedFile(const QString &path, const std::shared_ptr<QBPDFDestination> &)
{
    writeLine(u"open file "_s + path);
}

void HeadlessPageView::showMessage(const QString &message)
{
    writeLine(u"message "_s + message);
}

void HeadlessPageView::goToPage(qsizetype index, std::optional<double>)
{
    writeLine(u"page %1"_s.arg(index + 1));
}

void HeadlessPageView::showNote(const std::shared_ptr<RZPDFImprint> &note)
{
    const auto annotation = std::dynamic_pointer_cast<QBPDFAnnotation>(note->pdfImprint());
    // Line breaks are escaped so that a note stays on one line; an imprint without an annotation
    // prints as an empty note.
    writeLine(u"note "_s + (annotation ? annotation->contents() : QString()).replace(u'\n', u"\\n"_s));
}

void HeadlessPageView::assignViews(const std::shared_ptr<RZPDFImprint> &imprint, qsizetype index, QPointF pagePoint,
                                   const PointerEvent &event)
{
    m_editing.open(imprint, index, pagePoint, event.clickCount);
}

bool HeadlessPageView::hasFirstResponder(const RZPDFImprint &imprint) const
{
    return m_editing.isEditing(imprint);
}

void HeadlessPageView::resignViews()
{
    m_editing.close();
}
