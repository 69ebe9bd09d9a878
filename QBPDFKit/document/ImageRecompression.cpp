#include <QBPDFKit/document/ImageRecompression.h>

#include "images/DictionaryLookup.h"
#include "images/ImageResampler.h"
#include "page/AppearanceImages.h"
#include "page/PageContent.h"
#include "page/QBPDFPagePrivate.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QHash>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

constexpr double kPointsPerInch = 72;

// An image stream and the shortest lengths, in points, that its x and y axes are drawn at.
struct DrawnImage
{
    std::shared_ptr<QBPDFObjectStream> stream;
    double xLength;
    double yLength;
};

// The images of the pages' content and of their annotations' appearances, each once with the
// shortest lengths it is drawn at.
class DrawnImages
{
public:
    void add(const std::shared_ptr<QBPDFObjectStream> &stream, const QTransform &ctm)
    {
        const double xLength = std::hypot(ctm.m11(), ctm.m12());
        const double yLength = std::hypot(ctm.m21(), ctm.m22());
        if (!stream || !(xLength > 0) || !(yLength > 0) || !std::isfinite(xLength) || !std::isfinite(yLength))
            return;
        const qsizetype index = m_indexes.value(stream.get(), -1);
        if (index < 0) {
            m_indexes.insert(stream.get(), m_images.size());
            m_images.append({stream, xLength, yLength});
            return;
        }
        m_images[index].xLength = std::min(m_images[index].xLength, xLength);
        m_images[index].yLength = std::min(m_images[index].yLength, yLength);
    }
    const QList<DrawnImage> &images() const { return m_images; }

private:
    QList<DrawnImage> m_images;
    QHash<const QBPDFObjectStream *, qsizetype> m_indexes;
};

QList<DrawnImage> drawnImages(QBPDFDocument &document)
{
    DrawnImages drawn;
    for (const auto &page : document.pages()) {
        for (const auto &image : page->images()) {
            if (const auto gstate = image->gstate())
                drawn.add(image->xObject(), gstate->CTM());
        }
        if (const auto dictionary = page->pageDictionary()) {
            for (const auto &[stream, transform] : AppearanceImages::of(*dictionary))
                drawn.add(stream, transform);
        }
        // The parse that listed the images also noted the soft-mask groups their content sets.
        const auto softMaskGroups = QBPDFPagePrivate::get(*page).content().softMaskGroups();
        for (const auto &[stream, transform] : AppearanceImages::inSoftMaskGroups(softMaskGroups))
            drawn.add(stream, transform);
    }
    return drawn.images();
}

// The pixels the length holds at the resolution, never fewer than one.
int pixelsFor(double length, double dpi, qint64 stored)
{
    const double pixels = std::floor(length / kPointsPerInch * dpi);
    return int(std::clamp<double>(pixels, 1, double(std::clamp<qint64>(stored, 1, INT_MAX))));
}

ImageResampler::Outcome resampleToResolution(const std::shared_ptr<QBPDFObjectStream> &stream, const DrawnImage &drawn, double dpi)
{
    const auto dictionary = stream ? stream->dictionary() : nullptr;
    if (!dictionary)
        return ImageResampler::Outcome::Unchanged;
    const qint64 width = DictionaryLookup::integer(dictionary, u"Width"_s).value_or(0);
    const qint64 height = DictionaryLookup::integer(dictionary, u"Height"_s).value_or(0);
    const QSize size(pixelsFor(drawn.xLength, dpi, width), pixelsFor(drawn.yLength, dpi, height));
    return ImageResampler::resample(stream, size);
}

// Why an image keeps its original, or nothing when it was changed or needed no change.
std::optional<QString> keptReason(ImageResampler::Outcome outcome, const QBPDFObjectStream &stream)
{
    switch (outcome) {
    case ImageResampler::Outcome::Undecodable: {
        const QBPDFObjectPtr filter = stream.object(u"Filter"_s);
        const QBPDFObjectPtr resolved = filter ? filter->resolvedObject() : nullptr;
        return u"its samples (Filter %1) cannot be decoded"_s.arg(resolved ? QString::fromLatin1(resolved->directObject()) : u"none"_s);
    }
    case ImageResampler::Outcome::NotSmaller:
        return u"recompressed it would not be smaller"_s;
    case ImageResampler::Outcome::Resampled:
    case ImageResampler::Outcome::Unchanged:
        break;
    }
    return std::nullopt;
}

} // namespace

ImageRecompressionReport recompressImages(QBPDFDocument &document, double dpi)
{
    ImageRecompressionReport report;
    if (!(dpi > 0) || !std::isfinite(dpi))
        return report;
    for (const DrawnImage &drawn : drawnImages(document)) {
        // Masks are drawn over the same place; pdfimages counts their resolution too.
        const auto dictionary = drawn.stream->dictionary();
        const QBPDFObjectPtr softMask = dictionary ? dictionary->object(u"SMask"_s) : nullptr;
        const QBPDFObjectPtr mask = dictionary ? dictionary->object(u"Mask"_s) : nullptr;
        for (const auto &stream : {drawn.stream, softMask ? softMask->asStream() : nullptr, mask ? mask->asStream() : nullptr}) {
            if (!stream)
                continue; // no mask of that kind, or a colour-key array
            const ImageResampler::Outcome outcome = resampleToResolution(stream, drawn, dpi);
            if (outcome == ImageResampler::Outcome::Resampled)
                ++report.changed;
            else if (const std::optional<QString> reason = keptReason(outcome, *stream))
                report.kept.append({stream->objectNumber(), *reason});
        }
    }
    return report;
}

} // namespace qbpdf
