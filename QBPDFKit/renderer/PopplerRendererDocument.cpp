#include "renderer/PopplerRendererDocument.h"

#include "renderer/PopplerRendererPage.h"

#include <mutex>
#include <poppler-form.h>
#include <poppler-qt6.h>

namespace {

void ignoreRendererDiagnostic(const QString &, const QVariant &) {}

// Poppler reports damage and wrong passwords through Qt's message handler in its own words;
// the engine logs its own fixed lines for these, so poppler's are dropped.
void silenceRendererDiagnostics()
{
    static std::once_flag once;
    std::call_once(once, [] { Poppler::setDebugErrorFunction(&ignoreRendererDiagnostic, QVariant()); });
}

} // namespace

qbpdf::PopplerRendererDocument::PopplerRendererDocument(std::unique_ptr<Poppler::Document> document)
    : m_document(std::move(document))
{
    // The application draws annotations itself; drawn here too they would show twice.
    m_document->setRenderHint(Poppler::Document::HideAnnotations);
    m_document->setRenderHint(Poppler::Document::Antialiasing);
    m_document->setRenderHint(Poppler::Document::TextAntialiasing);
}

qbpdf::PopplerRendererDocument::~PopplerRendererDocument() = default;

bool qbpdf::PopplerRendererDocument::isEncrypted() const
{
    return m_document->isEncrypted();
}

bool qbpdf::PopplerRendererDocument::isLocked() const
{
    return m_document->isLocked();
}

int qbpdf::PopplerRendererDocument::pageCount() const
{
    return m_document->numPages();
}

std::unique_ptr<qbpdf::PlatformRendererPage> qbpdf::PopplerRendererDocument::page(int index)
{
    std::unique_ptr<Poppler::Page> page = m_document->page(index);
    if (!page)
        return nullptr;
    // Form fields are the application's own objects too, and the annotation hint leaves them
    // drawn: they are hidden in this copy before the page draws.
    for (const std::unique_ptr<Poppler::FormField> &field : page->formFields())
        field->setVisible(false);
    return std::make_unique<qbpdf::PopplerRendererPage>(*m_document, std::move(page));
}

// The module's entry point (see PlatformRendererOpen).
extern "C" void QBPDFKitRendererOpen(const QByteArray &bytes, const QByteArray &password,
                                     std::unique_ptr<qbpdf::PlatformRendererDocument> &document)
{
    silenceRendererDiagnostics();
    std::unique_ptr<Poppler::Document> loaded = Poppler::Document::loadFromData(bytes, password, password);
    document = loaded ? std::make_unique<qbpdf::PopplerRendererDocument>(std::move(loaded)) : nullptr;
}
