#pragma once

#include "platform/PlatformRenderer.h"

namespace Poppler {
class Document;
}

namespace qbpdf {

// A PDF file loaded by poppler, with annotation drawing off (the application draws its own).
class PopplerRendererDocument : public PlatformRendererDocument
{
public:
    explicit PopplerRendererDocument(std::unique_ptr<Poppler::Document> document);
    ~PopplerRendererDocument() override;

    bool isEncrypted() const override;
    bool isLocked() const override;
    int pageCount() const override;
    std::unique_ptr<PlatformRendererPage> page(int index) override;

private:
    std::unique_ptr<Poppler::Document> m_document;
};

} // namespace qbpdf
