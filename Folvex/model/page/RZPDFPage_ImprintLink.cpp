// What the page's objects ask of it and, through it, of its document.
#include "model/page/RZPDFPage.h"

std::optional<QRectF> RZPDFPage::imprintSpaceBox() const
{
    if (!pdfPage())
        return std::nullopt;
    return croppedMediaBox();
}

void RZPDFPage::contentChanged()
{
    markCacheToBeCleared();
    pageChanged();
}

std::optional<RZImprintPageLink::PrintChoices> RZPDFPage::documentPrintChoices() const
{
    const auto owner = m_document.lock();
    return owner ? std::optional(owner->printChoices()) : std::nullopt;
}

qbpdf::UndoManager *RZPDFPage::documentUndoManager()
{
    const auto owner = m_document.lock();
    return owner ? &owner->documentUndoManager() : nullptr;
}
