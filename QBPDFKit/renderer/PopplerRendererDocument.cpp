#include "renderer/PopplerRendererDocument.h"

#include "renderer/FieldTreeRepair.h"
#include "renderer/PopplerRendererPage.h"
#include "renderer/RendererBytesStream.h"
#include "renderer/SplashPageImager.h"

#include <ErrorCodes.h>
#include <GfxState.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <Page.h>
#include <Stream.h>
#include <cstdio>
#include <cstdlib>
#include <poppler-qt6.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

void ignoreRendererDiagnostic(const QString &, const QVariant &) {}
void ignoreCoreDiagnostic(ErrorCategory, Goffset, const char *) {}

// Poppler makes the colour profiles every drawing shares (sRGB and XYZ, kept for the process)
// when the first drawing state is made, with no lock: render threads starting their first pages
// at once could each make them and release one another's, once while it was still in use. One
// state made here, before any document opens, makes them while no other thread draws.
void makeSharedColourProfiles()
{
    const PDFRectangle page(0, 0, 1, 1);
    const GfxState state(72, 72, &page, 0, false);
}

// Poppler's global state (its font and encoding tables, read from disk) is made once and kept
// for the life of the process: made again whenever the last document went, it cost every first
// page after that as much as drawing one. Poppler reports damage and wrong passwords in its own
// words; the engine logs its own fixed lines for these, so poppler's are dropped.
void startRenderer()
{
    // Never destroyed, see above; the module is never unloaded either.
    static const GlobalParamsIniter *const globals = [] {
        Poppler::setDebugErrorFunction(&ignoreRendererDiagnostic, QVariant());
        auto *kept = new GlobalParamsIniter(&ignoreCoreDiagnostic);
#if defined(__SANITIZE_ADDRESS__)
        // Kept on purpose; the only pointer to it may be optimised away.
        __lsan_ignore_object(kept);
#endif
        makeSharedColourProfiles();
        return kept;
    }();
    (void)globals;
}

GooString gooString(const QByteArray &bytes)
{
    return GooString(bytes.constData(), size_t(bytes.size()));
}

// The document's bytes with its changes appended as an update; empty when poppler cannot write.
QByteArray savedWithChanges(PDFDoc &document)
{
    char *data = nullptr;
    std::size_t size = 0;
    FILE *memory = open_memstream(&data, &size);
    if (!memory)
        return {};
    int written = errOpenFile;
    {
        FileOutStream out(memory, 0);
        written = document.saveAs(&out, writeForceIncremental);
    }
    std::fclose(memory);
    QByteArray saved = written == errNone ? QByteArray(data, qsizetype(size)) : QByteArray();
    std::free(data);
    return saved;
}

} // namespace

qbpdf::PopplerRendererDocument::PopplerRendererDocument(std::shared_ptr<PlatformRendererBytes> bytes, const QByteArray &password)
    : m_bytes(std::move(bytes)), m_password(password)
{
    // The stream reads the shared bytes in place; the document owns the stream.
    auto *stream = new RendererBytesStream(m_bytes, 0, m_bytes->bytes().size(), Object(objNull));
    m_document = std::make_unique<PDFDoc>(stream, gooString(password), gooString(password));
    if (m_document->isOk() && FieldTreeRepair(*m_document).run() > 0)
        m_repairedBytes = savedWithChanges(*m_document);
}

qbpdf::PopplerRendererDocument::~PopplerRendererDocument() = default;

bool qbpdf::PopplerRendererDocument::isLoaded() const
{
    return !m_bytes->bytes().isEmpty() && (m_document->isOk() || isLocked());
}

bool qbpdf::PopplerRendererDocument::isEncrypted() const
{
    return m_document->isOk() && m_document->isEncrypted();
}

bool qbpdf::PopplerRendererDocument::isLocked() const
{
    return !m_document->isOk() && m_document->getErrorCode() == errEncrypted;
}

int qbpdf::PopplerRendererDocument::pageCount() const
{
    return m_document->isOk() ? m_document->getNumPages() : 0;
}

std::unique_ptr<qbpdf::PlatformRendererPage> qbpdf::PopplerRendererDocument::page(int index)
{
    ::Page *page = index >= 0 && index < pageCount() ? m_document->getPage(index + 1) : nullptr;
    if (!page)
        return nullptr;
    return std::make_unique<qbpdf::PopplerRendererPage>(*this, index, *page);
}

qbpdf::SplashPageImager &qbpdf::PopplerRendererDocument::imager()
{
    if (!m_imager)
        m_imager = std::make_unique<SplashPageImager>(*m_document);
    return *m_imager;
}

Poppler::Document *qbpdf::PopplerRendererDocument::painterDocument()
{
    if (!m_painterDocumentTried) {
        m_painterDocumentTried = true;
        m_painterDocument = Poppler::Document::loadFromData(m_repairedBytes.value_or(wholeBytes()), m_password, m_password);
        if (m_painterDocument) {
            m_painterDocument->setRenderHint(Poppler::Document::HideAnnotations);
            m_painterDocument->setRenderHint(Poppler::Document::Antialiasing);
            m_painterDocument->setRenderHint(Poppler::Document::TextAntialiasing);
            m_painterDocument->setRenderBackend(Poppler::Document::QPainterBackend);
        }
    }
    return m_painterDocument.get();
}

QByteArray qbpdf::PopplerRendererDocument::wholeBytes() const
{
    const qsizetype size = m_bytes->bytes().size();
    for (qsizetype offset = 0; offset < size;) {
        const qsizetype end = m_bytes->readableEnd(offset);
        if (end <= offset)
            return {};
        offset = end;
    }
    return m_bytes->bytes();
}

// The module's entry points (see PlatformRendererStart and PlatformRendererOpen).
extern "C" void QBPDFKitRendererStart()
{
    startRenderer();
}

extern "C" void QBPDFKitRendererOpen(const std::shared_ptr<qbpdf::PlatformRendererBytes> &bytes, const QByteArray &password,
                                     std::unique_ptr<qbpdf::PlatformRendererDocument> &document)
{
    startRenderer();
    auto loaded = std::make_unique<qbpdf::PopplerRendererDocument>(bytes, password);
    if (loaded->isLoaded())
        document = std::move(loaded);
    else
        document.reset();
}
