#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <mutex>

namespace qbpdf {

class PlatformPDFPage;
class PlatformRendererBytes;
class PlatformRendererDocument;

// The platform PDF renderer's view of one PDF file: a read-only copy made from bytes, drawn
// page by page. A document never changes after it is made (unlocking makes a new one), so it
// may be shared between threads; the renderer itself is not reentrant per document, so every
// call into it for this document is serialised on one mutex.
// Handles are shared: a page handed out keeps its document alive (see PlatformPDFPage).
class PlatformPDFDocument : public std::enable_shared_from_this<PlatformPDFDocument>
{
public:
    // A document over the bytes, unlocked with `password` when it is encrypted and the password
    // fits; nothing when the renderer does not accept the bytes as a PDF. Any thread; no throw.
    static std::shared_ptr<PlatformPDFDocument> fromData(const QByteArray &bytes, const QString &password = {});
    // The same over bytes the renderer shares, read from their file where it looks.
    static std::shared_ptr<PlatformPDFDocument> fromBytes(const std::shared_ptr<PlatformRendererBytes> &bytes,
                                                          const QString &password = {});

    ~PlatformPDFDocument();
    PlatformPDFDocument(const PlatformPDFDocument &) = delete;
    PlatformPDFDocument &operator=(const PlatformPDFDocument &) = delete;

    bool isEncrypted() const { return m_encrypted; }
    // Encrypted and not opened by the password given (a locked document has no pages).
    bool isLocked() const { return m_locked; }
    // The same bytes opened with `password`; nothing when the password does not open them.
    std::shared_ptr<PlatformPDFDocument> unlocked(const QString &password) const;

    int pageCount() const { return m_pageCount; }
    // Page `number` (1-based), holding this document alive; nothing when out of range or locked.
    std::shared_ptr<PlatformPDFPage> page(int number) const;

private:
    friend class PlatformPDFPage;
    struct Token {};

public:
    PlatformPDFDocument(Token, std::shared_ptr<PlatformRendererBytes> bytes, std::unique_ptr<PlatformRendererDocument> document);

private:
    static std::unique_ptr<PlatformRendererDocument> load(const std::shared_ptr<PlatformRendererBytes> &bytes,
                                                          const QString &password);

    std::shared_ptr<PlatformRendererBytes> m_bytes;
    std::unique_ptr<PlatformRendererDocument> m_document;
    mutable std::mutex m_rendererMutex;
    bool m_encrypted;
    bool m_locked;
    int m_pageCount;
};

} // namespace qbpdf
