#pragma once

#include "platform/PlatformRenderer.h"

#include <optional>

class PDFDoc;
namespace Poppler {
class Document;
}

namespace qbpdf {

class SplashPageImager;

// A PDF file loaded by poppler's core from bytes it shares with the caller (poppler's Qt wrapper
// would copy them), reading a file only where it looks (RendererBytesStream). Images come from one Splash imager made on the first image and kept for
// every page after it; vector drawing goes through the Qt wrapper's QPainter backend, whose
// document is loaded on the first such drawing. Annotations are never drawn (the application
// draws its own). A field tree that lists a field twice is repaired in memory first (see
// FieldTreeRepair).
class PopplerRendererDocument : public PlatformRendererDocument
{
public:
    PopplerRendererDocument(std::shared_ptr<PlatformRendererBytes> bytes, const QByteArray &password);
    ~PopplerRendererDocument() override;

    // Whether poppler read the file, or found it encrypted and the password wrong.
    bool isLoaded() const;
    bool isEncrypted() const override;
    bool isLocked() const override;
    int pageCount() const override;
    std::unique_ptr<PlatformRendererPage> page(int index) override;

    SplashPageImager &imager();
    // The Qt wrapper's document for QPainter drawing; nothing when it does not load.
    Poppler::Document *painterDocument();

private:
    // The bytes whole, for the Qt wrapper, which reads them as plain memory; empty when they
    // cannot all be read.
    QByteArray wholeBytes() const;

    const std::shared_ptr<PlatformRendererBytes> m_bytes;
    const QByteArray m_password;
    // The bytes with the repairs made to the field tree in an update, when there were any: what
    // the Qt wrapper loads then.
    std::optional<QByteArray> m_repairedBytes;
    std::unique_ptr<PDFDoc> m_document;
    std::unique_ptr<SplashPageImager> m_imager;
    std::unique_ptr<Poppler::Document> m_painterDocument;
    bool m_painterDocumentTried = false;
};

} // namespace qbpdf
