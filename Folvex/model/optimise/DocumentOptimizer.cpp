/*
 * Works through a document's images and metadata in small steps run by a zero-interval timer. Each
 * step takes one page object or closes one page; m_objects is empty between pages, which tells
 * step() to load the next one. An image goes from optimize(), which picks the settings of its
 * colour class and gets the pixels, through update(), which encodes and compares sizes, to
 * replace(), which stores it. The m_changed and m_pageChanged flags gather what happened and
 * decide the final result and whether a page is told of its change.
 */
#include "model/optimise/DocumentOptimizer.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/RZPDFProxyImageImprint.h"
#include "model/optimise/ImageReplacement.h"
#include "model/optimise/QBResampler.h"
#include "model/page/RZPDFPage.h"
#include "platform/Progress.h"
#include "platform/QBLogging.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;
using CompressionType = QBPDFImage::CompressionType;
using ColorType = QBPDFImage::ColorType;

namespace {

// The resampling of one colour class.
struct ClassSettings
{
    // No target means images of this class are never resampled, whatever their resolution.
    std::optional<int> target;
    // The lowest dpi that is resampled, the bound included: with 225 here, an image at 225 dpi is
    // resampled and one at 224 is left.
    int above;
    unsigned mode;
};

ClassSettings classSettings(const RZPDFOptimizeSettings &settings, ColorType colorType)
{
    switch (colorType) {
    case ColorType::color:
        return {settings.colorToDPI, settings.colorAboveDPI, QBResampler::keepColor};
    case ColorType::grayscale:
        return {settings.grayToDPI, settings.grayAboveDPI, QBResampler::grayscale};
    case ColorType::monochrome:
        break;
    }
    return {settings.monochromeToDPI, settings.monochromeAboveDPI, QBResampler::blackAndWhiteDithered};
}

// Three keys count by name alone. Under other keys the value decides: a dictionary whose Type is
// Metadata counts too, and a null value or one without a dictionary does not.
bool isMetadataEntry(const QString &key, const QBPDFObjectPtr &value)
{
    if (key == u"Metadata"_s || key == u"Thumb"_s || key == u"PieceInfo"_s)
        return true;
    const auto dictionary = value ? value->resolvedDictionary() : nullptr;
    const auto type = dictionary ? dictionary->dictionaryValue().value(u"Type"_s) : nullptr;
    const auto name = type ? type->asName() : nullptr;
    return name && name->stringValue() == u"Metadata"_s;
}

} // namespace

// The job holds itself through m_self from here until finish() lets go, so the caller may drop the
// returned progress without ending the run. A null document gives no pages, and the first step
// then ends with notSmaller.
std::shared_ptr<Progress> DocumentOptimizer::optimize(const std::shared_ptr<RZPDFDocument> &document,
                                                      const RZPDFOptimizeSettings &settings, Callback callback)
{
    const std::shared_ptr<DocumentOptimizer> job(new DocumentOptimizer(document, settings, std::move(callback)));
    job->m_self = job;
    job->m_timer.start(0);
    return job->m_progress;
}

std::optional<int> DocumentOptimizer::quartzFilter(const RZPDFOptimizeSettings &settings, CompressionType currentCompression,
                                                   ColorType colorType)
{
    // One-bit images get no JPEG quality; update() compresses them without loss instead.
    if (colorType == ColorType::monochrome)
        return std::nullopt;
    const RZPDFImageFormat &format = colorType == ColorType::color ? settings.colorFormat : settings.grayFormat;
    if (const auto *jpeg = std::get_if<ImageFormat::jpeg>(&format))
        return jpeg->quality;
    // Keeping the format still means recompressing when that format is JPEG. With keep at quality
    // 60, a JPEG image gives 60 and a Flate one gives none.
    if (const auto *keep = std::get_if<ImageFormat::keep>(&format);
        keep && QBPDFImage::keepType(currentCompression) == CompressionType::jpeg)
        return keep->quality;
    return std::nullopt;
}

DocumentOptimizer::DocumentOptimizer(const std::shared_ptr<RZPDFDocument> &document, const RZPDFOptimizeSettings &settings,
                                     Callback callback)
    : m_document(document),
      m_settings(settings),
      m_callback(std::move(callback)),
      m_progress(std::make_shared<Progress>(document ? document->pageCount() : 0, true)),
      m_pages(document ? document->pages() : QList<std::shared_ptr<RZPDFPage>>())
{
    // The plain `this` is enough because the timer is a member and goes with the job; a shared
    // pointer captured here would keep the job alive for good.
    QObject::connect(&m_timer, &QTimer::timeout, [this] { step(); });
}

void DocumentOptimizer::step()
{
    // Tested before any work of the step, so a cancelled run also leaves the document's own
    // Metadata entry alone.
    if (m_progress->isCancelled())
        return finish(OptimizationResult::cancelled);
    if (m_pageIndex >= m_pages.size()) {
        const auto pdfDocument = m_document ? m_document->pdfDocument() : nullptr;
        const auto root = pdfDocument ? pdfDocument->rootObject() : nullptr;
        // Reached once, after the last page. The entry must exist before m_changed is set;
        // otherwise a run that altered nothing would report finished.
        if (m_settings.removeMetadata && root && root->dictionaryValue().contains(u"Metadata"_s)) {
            root->setObject(u"Metadata"_s, nullptr);
            m_changed = true;
        }
        return finish(m_changed ? OptimizationResult::finished : OptimizationResult::notSmaller);
    }
    RZPDFPage &page = *m_pages.at(m_pageIndex);
    if (!m_objects)
        startPage(page);
    // A page of three objects takes four steps: the first loads the page and handles object 0, the
    // next two handle objects 1 and 2, and the fourth closes the page. A page without objects is
    // loaded and closed in a single step.
    if (m_objectIndex < m_objects->size()) {
        if (optimize(*m_objects->at(m_objectIndex++)))
            m_changed = m_pageChanged = true;
        return;
    }
    endPage(page);
}

void DocumentOptimizer::startPage(RZPDFPage &page)
{
    page.imprints();
    page.processEmbeddedImages();
    // Read again after processEmbeddedImages(), and copied below, so that m_objectIndex runs over
    // a list that stays the same from step to step.
    const RZPDFPage::Snapshot objects = page.imprints();
    m_objects = objects ? *objects : RZPDFPage::ImprintList();
    m_objectIndex = 0;
    m_pageChanged = false;
}

void DocumentOptimizer::endPage(RZPDFPage &page)
{
    // removePageMetadata() stands last in the condition because it changes the page: it must run
    // only when the setting asks for it.
    if (const auto pdfPage = page.pdfPage(); pdfPage && m_settings.removeMetadata && removePageMetadata(*pdfPage))
        m_changed = m_pageChanged = true;
    // Told once per page, after all its objects and metadata, not once per image.
    if (m_pageChanged)
        page.pageChanged();
    m_progress->setCompletedUnitCount(m_progress->completedUnitCount() + 1);
    ++m_pageIndex;
    // Makes the next step load the page m_pageIndex now points to.
    m_objects.reset();
}

void DocumentOptimizer::finish(OptimizationResult result)
{
    m_timer.stop();
    // Taken out of the job first, so the call below uses a local and m_callback is already empty.
    const Callback callback = std::move(m_callback);
    m_callback = nullptr;
    // The job goes once the timer's signal has returned.
    QTimer::singleShot(0, [self = std::move(m_self)] { });
    if (callback)
        callback(result);
}

bool DocumentOptimizer::removePageMetadata(QBPDFPage &page)
{
    const auto dictionary = page.pageDictionary();
    bool removed = false;
    if (dictionary) {
        // `removed` stays true after the first hit, while `remove` answers for the one entry at
        // hand; returning `removed` would strip every entry that follows.
        dictionary->removeReferencesToObjectsPassing([&removed](const QString &key, const QBPDFObjectPtr &value) {
            const bool remove = isMetadataEntry(key, value);
            removed = removed || remove;
            return remove;
        });
    }
    return removed;
}

bool DocumentOptimizer::handledBefore(const std::shared_ptr<QBPDFObjectStream> &stream)
{
    const auto document = stream->document();
    // Object numbers are unique only within one document, so object 12 0 of two documents needs
    // two keys. Replacing an image keeps its number and generation, so its key still matches
    // afterwards. A stream without a number goes by its address.
    const QString key = stream->objectNumber() != 0 && document
                            ? u"%1 %2 %3"_s.arg(quintptr(document.get())).arg(stream->objectNumber()).arg(stream->generation())
                            : u"%1"_s.arg(quintptr(stream.get()));
    if (m_done.contains(key))
        return true;
    m_done.insert(key);
    if (stream->objectNumber() == 0 || !document)
        m_unnumbered.append(stream);
    return false;
}

bool DocumentOptimizer::optimize(RZPDFImprint &imprint)
{
    const auto image = ImprintImage::pdfImage(imprint);
    // handledBefore() comes last because it also marks the stream. For an image drawn several
    // times, the first object that draws it therefore decides the dpi used below.
    if (!image || !image->xObject() || handledBefore(image->xObject()))
        return false;
    const CompressionType compression = image->compressionType();
    // A stencil mask is one-bit whatever colour it paints with.
    const bool stencil = image->isImageMask() || image->xObject()->booleanFor(u"ImageMask"_s).value_or(false);
    const ColorType colorType = stencil ? ColorType::monochrome : image->colorType();
    const ClassSettings resampling = classSettings(m_settings, colorType);
    const qint64 dpi = ImprintImage::dpi(imprint);
    const bool resamples = resampling.target && dpi >= resampling.above;
    const std::optional<int> quality = quartzFilter(m_settings, compression, colorType);
    // Decoded once, and only when a step needs the pixels. One-bit images are resampled only
    // from their stored samples: drawn pixels would lose what the samples mean (a stencil's
    // paint, an inverting Decode).
    const ImprintImage::Bitmap source =
        resamples || quality ? decoded(*image, colorType == ColorType::monochrome) : ImprintImage::Bitmap();
    ImprintImage::Bitmap resampled;
    if (resamples && !source.image.isNull()) {
        const QImage bitmap = QBResampler::resampleBitmap(source.image, *resampling.target, dpi, resampling.mode,
                                                          image->isGrayScale());
        // The source handed back unchanged is no new bitmap: storing it again would only re-encode it.
        if (bitmap.size() != source.image.size() || bitmap.depth() != source.image.depth())
            resampled = {bitmap, source.rawSamples};
    }
    // Not resampled but due for JPEG: the decoded pixels are passed on at their own size. If
    // decoding failed, the bitmap stays null and update() has nothing to encode.
    if (resampled.image.isNull() && quality)
        resampled = source;
    return update(imprint, *image, resampled, quality, colorType);
}

bool DocumentOptimizer::update(RZPDFImprint &imprint, QBPDFImage &image, const ImprintImage::Bitmap &bitmap,
                               std::optional<int> quality, ColorType colorType)
{
    // A bitmap that was resampled, or one to recompress as JPEG, becomes the new image.
    std::shared_ptr<QBPDFImage> replacement;
    if (!bitmap.image.isNull())
        replacement = ImageReplacement::encoded(image, bitmap, quality);
    // One-bit images without a new bitmap can still shrink by better compression. The work is done
    // on a copy, so the stored image is untouched until the sizes have been compared.
    if (colorType == ColorType::monochrome && !replacement) {
        replacement = ImageReplacement::copied(image);
        if (replacement && !replacement->compressStream())
            replacement.reset();
    }
    // Without the size condition a replacement is stored even if it is larger, and the object
    // counts as changed.
    if (!m_settings.optimizeIfSaving) {
        if (replacement)
            replace(imprint, image, *replacement);
        return true;
    }
    if (!replacement)
        return false;
    const qint64 oldSize = ImageReplacement::storedLength(image);
    const qint64 newSize = ImageReplacement::storedLength(*replacement);
    QBLogging::write(u"Old Image Size: %1. New Image Size: %2 bytes"_s.arg(oldSize).arg(newSize));
    // Equal size is not enough: 5000 bytes against 5000 keeps the old image. The comparison comes
    // first, so replace() runs only for a real saving.
    return newSize < oldSize && replace(imprint, image, *replacement);
}

bool DocumentOptimizer::replace(RZPDFImprint &imprint, QBPDFImage &image, const QBPDFImage &replacement)
{
    // A refused install has altered nothing, so there is no document data to update.
    if (!ImageReplacement::install(image, replacement))
        return false;
    // A picture object's one-page document is its own: its bytes are what the object saves.
    if (!dynamic_cast<RZPDFProxyImageImprint *>(&imprint)) {
        if (const auto document = imprint.pdfImprint() ? imprint.pdfImprint()->document() : nullptr)
            document->updateDocData();
    }
    return true;
}

// Failure is logged and handed back as a null bitmap, which the callers test for, so one
// unreadable image does not end the run.
ImprintImage::Bitmap DocumentOptimizer::decoded(const QBPDFImage &image, bool storedOnly)
{
    ImprintImage::Bitmap bitmap = ImprintImage::bitmap(image, storedOnly);
    if (bitmap.image.isNull())
        QBLogging::write(u"Image %1 cannot be decoded and stays as it is"_s.arg(image.xObject()->objectNumber()));
    return bitmap;
}
