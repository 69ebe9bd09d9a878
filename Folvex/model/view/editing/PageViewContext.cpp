/*
 * Supplies the default answers and helpers that tools use on top of what a view implements. Page
 * lookups go through the document and tolerate a missing one, while conversions between view and
 * page space rest on viewRectForPage alone.
 */
#include "model/view/editing/PageViewContext.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZCollector.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/PageLayout.h"

#include <QCoreApplication>

void PageViewContext::collect(qsizetype index, RZCollector &collector)
{
    const auto onPage = page(index);
    // An index outside the document collects nothing.
    if (!onPage)
        return;
    for (const auto &imprint : *onPage->imprints())
        imprint->geometry().addIfSelected(collector);
}

qbpdf::UndoManager &PageViewContext::undoManager()
{
    // Needs a document, as the pointer is used without a check; the reference must not be kept
    // beyond that document.
    return document()->undoManager();
}

void PageViewContext::openLinkSafely(const QUrl &url)
{
    // Only addresses that open in a browser or a mail program: a link in a document must not
    // launch programs or reach local files.
    const QString scheme = url.scheme().toLower();
    // A link without a scheme is refused as well.
    if (url.isValid() && (scheme == u"http" || scheme == u"https" || scheme == u"mailto"))
        offerToOpenURL(url);
    else
        showMessage(QCoreApplication::translate("TextTracker", "Links of the kind \"%1\" are not opened.")
                        .arg(url.scheme()));
}

std::shared_ptr<RZPDFPage> PageViewContext::page(qsizetype index) const
{
    const auto doc = document();
    if (!doc || index < 0 || index >= doc->pageCount())
        return nullptr;
    return doc->pageAtIndex(index);
}

qsizetype PageViewContext::pageCount() const
{
    const auto doc = document();
    return doc ? doc->pageCount() : 0;
}

QPointF PageViewContext::pagePoint(qsizetype index, QPointF viewPoint) const
{
    // Both spaces use page units, so only the origin differs: with the page at (0, 800), view
    // point (50, 900) is page point (50, 100).
    return viewPoint - viewRectForPage(index).topLeft();
}

QPointF PageViewContext::viewPoint(qsizetype index, QPointF pagePoint) const
{
    return pagePoint + viewRectForPage(index).topLeft();
}

qsizetype PageViewContext::pageAtViewPoint(QPointF viewPoint) const
{
    // Without continuous scrolling the point itself plays no part here.
    if (!isContinuous())
        return firstPageInView();
    return PageLayout::pageHoldingPoint(pageCount(), [this](qint64 i) { return viewRectForPage(i); }, viewPoint);
}
