#include "platform/PlatformPDFDocument.h"

#include "platform/PlatformPDFPage.h"
#include "platform/PlatformRenderer.h"

namespace qbpdf {

namespace {

// The renderer takes passwords as bytes. Newer encryption uses UTF-8 passwords, older ones a
// single-byte encoding, so both forms are tried.
QList<QByteArray> passwordForms(const QString &password)
{
    QList<QByteArray> forms{password.toUtf8()};
    const QByteArray latin1 = password.toLatin1();
    if (QString::fromLatin1(latin1) == password && latin1 != forms.first())
        forms.append(latin1);
    return forms;
}

} // namespace

std::unique_ptr<PlatformRendererDocument> PlatformPDFDocument::load(const std::shared_ptr<PlatformRendererBytes> &bytes,
                                                                    const QString &password)
{
    const PlatformRendererOpen open = platformRendererOpen();
    std::unique_ptr<PlatformRendererDocument> document;
    if (!open)
        return document;
    // The renderer's own unlock answers true for a document that stays locked; passwords are
    // therefore only ever given while loading, and the result is judged by isLocked().
    for (const QByteArray &form : passwordForms(password)) {
        open(bytes, form, document);
        if (!document || !document->isLocked())
            break;
    }
    return document;
}

std::shared_ptr<PlatformPDFDocument> PlatformPDFDocument::fromData(const QByteArray &bytes, const QString &password)
{
    return fromBytes(std::make_shared<PlatformRendererBytes>(bytes), password);
}

std::shared_ptr<PlatformPDFDocument> PlatformPDFDocument::fromBytes(const std::shared_ptr<PlatformRendererBytes> &bytes,
                                                                    const QString &password)
{
    std::unique_ptr<PlatformRendererDocument> document = load(bytes, password);
    if (!document)
        return nullptr;
    return std::make_shared<PlatformPDFDocument>(Token{}, bytes, std::move(document));
}

PlatformPDFDocument::PlatformPDFDocument(Token, std::shared_ptr<PlatformRendererBytes> bytes,
                                         std::unique_ptr<PlatformRendererDocument> document)
    : m_bytes(std::move(bytes)),
      m_document(std::move(document)),
      // The renderer reports a locked document as not encrypted; locked means encrypted.
      m_encrypted(m_document->isEncrypted() || m_document->isLocked()),
      m_locked(m_document->isLocked()),
      m_pageCount(m_locked ? 0 : std::max(0, m_document->pageCount()))
{
}

PlatformPDFDocument::~PlatformPDFDocument() = default;

std::shared_ptr<PlatformPDFDocument> PlatformPDFDocument::unlocked(const QString &password) const
{
    std::shared_ptr<PlatformPDFDocument> document = fromBytes(m_bytes, password);
    return document && !document->isLocked() ? document : nullptr;
}

std::shared_ptr<PlatformPDFPage> PlatformPDFDocument::page(int number) const
{
    if (number < 1 || number > m_pageCount)
        return nullptr;
    std::unique_ptr<PlatformRendererPage> page;
    {
        std::lock_guard lock(m_rendererMutex);
        page = m_document->page(number - 1);
    }
    if (!page)
        return nullptr;
    return std::make_shared<PlatformPDFPage>(PlatformPDFPage::Token{}, shared_from_this(), number, std::move(page));
}

} // namespace qbpdf
