#include "model/export/FlattenedCopy.h"

#include "model/document/RZPDFDocument.h"
#include "model/document/SavePlan.h"
#include "model/export/PageCopies.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QFileInfo>

namespace {

bool isHiddenForScreen(const QBPDFImprint &object)
{
    const auto *annotation = dynamic_cast<const QBPDFAnnotation *>(&object);
    return annotation && (annotation->isHidden() || annotation->isNoView());
}

// Stamps the page's objects that show on screen into its content, then drops them all, on the
// engine page (the copy's own list is never built).
bool flattenPage(RZPDFPage &page)
{
    const auto pdfPage = page.pdfPage();
    for (const auto &object : pdfPage->imprints()) {
        if (isHiddenForScreen(*object) || !object->document())
            continue;
        if (!pdfPage->embed(*object, false, std::nullopt, 1.0, QStringLiteral("Flat"), std::nullopt, false))
            return false;
    }
    pdfPage->setPageImprints({});
    // Nothing here is ever undone: the copy goes once written.
    pdfPage->undoManager().removeAllActions();
    return true;
}

} // namespace

FlattenedCopy::FlattenedCopy(RZPDFDocument &document)
    : m_exporting(document, &AutosavePolicy::Activity::performingExport),
      m_copy(PageCopies::documentCopyWithPages(document, document.pages(), std::nullopt, &m_reason))
{
    if (m_copy)
        m_pages = m_copy->pages();
}

bool FlattenedCopy::flattenNextPage()
{
    if (atEnd() || m_failed)
        return false;
    if (flattenPage(*m_pages.at(m_next))) {
        ++m_next;
        return true;
    }
    m_failed = true;
    m_reason = QStringLiteral("Page %1 could not be flattened.").arg(m_next + 1);
    return false;
}

bool FlattenedCopy::write(const QString &path, DocumentAlert *error)
{
    if (m_copy && !m_failed && atEnd())
        return m_copy->writeSafelyToURL(path, SaveOperation::saveTo, SavePlan{}, error);
    if (error) {
        *error = {QStringLiteral("The document \u201c%1\u201d could not be flattened.").arg(QFileInfo(path).fileName()),
                  m_reason.isEmpty() ? QStringLiteral("Not every page was flattened.") : m_reason, {}, 0};
    }
    return false;
}
