#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QTransform>
#include <QSizeF>
#include <QString>
#include <algorithm>
#include <memory>

class QPainter;

namespace qbpdf {

// The platform PDF renderer behind PlatformPDFDocument and PlatformPDFPage. It lives in a module
// of its own (QBPDFKitRenderer), loaded when the first rendering copy is made: programs that
// never draw a page do not load it, nor the many libraries it needs, when they start. Its
// objects are not thread-safe; PlatformPDFDocument serialises every call for one document.

// One page of a renderer document; it refers into its document, which must outlive it.
// Whether a page image shows the page's text; an image left without it (for a look at the
// page's other marks) costs no font loading or glyph drawing.
enum class PageText { drawn, skipped };
// What a page image is drawn on: white paper, or none (transparent where the page draws
// nothing, its content's own alpha elsewhere: for content laid over something else).
enum class PagePaper { white, none };

class PlatformRendererPage
{
public:
    virtual ~PlatformRendererPage() = default;
    // The page's size in points, its rotation applied.
    virtual QSizeF size() const = 0;
    // Vector drawing into the painter, one unit per point; annotations are not drawn.
    virtual bool draw(QPainter &painter) = 0;
    // The page at `dotsPerInch` on the paper, or the `section` of it (in pixels of that image)
    // when the section is not null; annotations are not drawn. Without paper the image is
    // premultiplied ARGB.
    virtual QImage image(double dotsPerInch, const QRect &section, PageText text, PagePaper paper) = 0;
    // The page's content through `toPixels` (from its user space to pixels, y down) into an
    // image of `pixels` without paper, clipped to the page's crop box; annotations are not drawn.
    virtual QImage placedImage(const QTransform &toPixels, const QSize &pixels) = 0;
};

// The bytes a renderer document reads, shared with the caller. Bytes held in memory are all
// readable; a subclass stands for a file read where it is used, whose ranges become readable
// only through readableEnd. Any thread.
class PlatformRendererBytes
{
public:
    explicit PlatformRendererBytes(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    virtual ~PlatformRendererBytes() = default;
    PlatformRendererBytes(const PlatformRendererBytes &) = delete;
    PlatformRendererBytes &operator=(const PlatformRendererBytes &) = delete;

    // The whole buffer; only the ranges readableEnd vouched for hold the file's bytes.
    const QByteArray &bytes() const { return m_bytes; }
    // Makes bytes from `offset` on readable and returns where they end (past `offset` unless at
    // the end); `offset` itself when nothing can be read there, such as a file changed since.
    virtual qsizetype readableEnd(qsizetype offset) { return std::max(offset, m_bytes.size()); }

private:
    const QByteArray m_bytes;
};

class PlatformRendererDocument
{
public:
    virtual ~PlatformRendererDocument() = default;
    virtual bool isEncrypted() const = 0;
    virtual bool isLocked() const = 0;
    virtual int pageCount() const = 0;
    // Page `index` (0-based), or nothing.
    virtual std::unique_ptr<PlatformRendererPage> page(int index) = 0;
};

// The module's entry point: sets `document` to the bytes opened with `password` (the renderer
// takes passwords as bytes), or to nothing when the renderer does not accept them.
using PlatformRendererOpen = void (*)(const std::shared_ptr<PlatformRendererBytes> &bytes, const QByteArray &password,
                                      std::unique_ptr<PlatformRendererDocument> &document);
inline constexpr char kPlatformRendererOpenSymbol[] = "QBPDFKitRendererOpen";
// The module's other entry point: sets up what the renderer keeps for the whole process (opening
// a document does so too when nothing did before).
using PlatformRendererStart = void (*)();
inline constexpr char kPlatformRendererStartSymbol[] = "QBPDFKitRendererStart";

// The entry point of the renderer module, loaded once from the engine's private folder; nothing
// (logged once) when the module cannot be loaded. Any thread.
PlatformRendererOpen platformRendererOpen();
// Loads the renderer module and sets up, once per process, what the renderer keeps for every
// document, so that the first page drawn does not wait for it. Any thread; later calls return
// at once.
void startPlatformRenderer();

} // namespace qbpdf
