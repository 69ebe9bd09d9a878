/*
 * Turns a page object's one-page PDF into a form, an optional graphics state and a small content
 * stream in the target document. write() finds the drawing, copies what it needs through a
 * SubtreeCopier and stores the new objects with registered(), which answers references to them.
 * The form has to be registered before the content stream, whose dictionary refers to it. The
 * caller then puts the returned references into its page, under the same name that was given to
 * write().
 */
#include "page/ImprintFormWriter.h"

#include "codecs/KeyedArchiveWriter.h"
#include "graphics/ColorArrays.h"
#include "page/PageHost.h"
#include "page/SubtreeCopier.h"
#include "platform/QBPDFImageOperations.h"

#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/graphics/QBPDFColor.h>
#include "objects/IndirectObjectHolder.h"
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectBoolean.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/Log.h"

#include <QFile>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QByteArray fixed(double value)
{
    // Fixed notation, as PDF numbers have no exponent form: 0.00001 becomes "0.000010", not
    // "1e-05".
    return QByteArray::number(value, 'f', 6);
}

// The page's drawing as one stream: its single content stream, or its streams merged.
std::shared_ptr<QBPDFObjectStream> contentStreamOf(const QBPDFObjectDictionary &page)
{
    const QBPDFObjectPtr contents = page.object(u"Contents"_s);
    if (!contents)
        return nullptr;
    if (const auto stream = contents->asStream())
        return stream;
    const auto array = contents->asArray();
    if (!array)
        return nullptr;
    QList<std::shared_ptr<QBPDFObjectStream>> streams;
    for (const QBPDFObjectPtr &element : array->arrayValue()) {
        if (const auto stream = element ? element->asStream() : nullptr)
            streams.append(stream);
    }
    // A lone stream is returned as it is, which keeps its stored bytes and filters; merging would
    // decode and compress it again.
    if (streams.size() == 1)
        return streams.first();
    QByteArray merged;
    // The space keeps the last token of one stream apart from the first token of the next: "Q" and
    // "q" must not become "Qq".
    for (const auto &stream : std::as_const(streams))
        merged += stream->decodedData()->data() + ' ';
    return streams.isEmpty() ? nullptr : QBPDFMakeStreamByDeflating(merged);
}

// The alpha of a translucent page object's "color".
std::optional<double> translucentAlpha(const QBPDFImprint &imprint)
{
    const QVariant colour = imprint.dictionary() ? imprint.dictionary()->value(u"color"_s) : QVariant();
    // The variant has to hold a QBPDFColor itself; a colour in another form, such as an array,
    // counts as opaque.
    if (colour.metaType() != QMetaType::fromType<QBPDFColor>())
        return std::nullopt;
    const double alpha = colour.value<QBPDFColor>().alpha();
    // An alpha of 0.5 is answered as it is, while 1.0 gives none, and then no graphics state is
    // written.
    return alpha < 1.0 ? std::optional(alpha) : std::nullopt;
}

// A translucent picture draws in a transparency group of its own page.
void groupTranslucentImage(QBPDFObjectDictionary &page)
{
    const QBPDFObjectPtr resources = page.object(u"Resources"_s);
    const auto resourcesDictionary = resources ? resources->asDictionary() : nullptr;
    const QBPDFObjectPtr xObjects = resourcesDictionary ? resourcesDictionary->object(u"XObject"_s) : nullptr;
    const auto xObjectDictionary = xObjects ? xObjects->asDictionary() : nullptr;
    const QBPDFDictionaryMap entries = xObjectDictionary ? xObjectDictionary->dictionaryValue() : QBPDFDictionaryMap();
    // The first XObject entry alone decides whether the page counts as a picture.
    const auto first = entries.isEmpty() ? nullptr : entries.first()->resolvedDictionary();
    if (!first || QBPDFStringValueOf(first->object(u"Subtype"_s)) != u"Image")
        return;
    // This changes the page dictionary of the page object's own PDF in place, not the target
    // document.
    page.setObject(u"Group"_s, QBPDFMakeDictionary({{u"Type"_s, QBPDFMakeName(u"Group"_s)},
                                                   {u"K"_s, QBPDFMakeBoolean(false)},
                                                   {u"S"_s, QBPDFMakeName(u"Transparency"_s)}}));
}

void copyFilterEntries(const QBPDFObjectStream &content, QBPDFDictionaryMap &form, qbpdf::SubtreeCopier &copier)
{
    // The form takes the content's bytes still encoded, so the filter and its parameters must come
    // along or the bytes could not be decoded. Content without a filter needs none of these
    // entries.
    if (!content.object(u"Filter"_s))
        return;
    for (const QString &key : {u"Filter"_s, u"DecodeParms"_s, u"DP"_s}) {
        // Values go through the copier because they may refer to objects of the source document,
        // whose numbers mean nothing in the target.
        if (const QBPDFObjectPtr value = content.dictionaryValue().value(key))
            form.insert(key, copier.copy(value));
    }
    for (const QString &key : {u"FFilter"_s, u"FDecodeParms"_s}) {
        if (content.object(key))
            qbpdf::logLine(u"External file streams not supported"_s);
    }
}

// The picture file the page object was made from in this session, upright, when it is a JPEG
// file: its own bytes are better than the one-page PDF's re-encoded image. Only the user names
// such a file (a stored "filename" is not read back).
std::optional<QByteArray> sourceJPEG(const QBPDFImprint &imprint)
{
    const QString path = imprint.dictionary()
        ? imprint.dictionary()->value(QString::fromLatin1(QBPDFImprint::kFileNameKey)).toString()
        : QString();
    // An empty path, another file type or a file that cannot be opened gives none, and the image
    // from the one-page PDF is then kept.
    if (path.isEmpty() || !QBPDFIsJPEG(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QBPDFScaledAndRotatedImageData(file.readAll());
}

bool isImage(const QBPDFObjectPtr &object)
{
    const auto stream = object->objectType() == QBPDFObjectTypeStream ? object->asStream() : nullptr;
    // Both entries are required: an image stream without a Type of XObject is left with its own
    // data.
    return stream && QBPDFStringValueOf(stream->object(u"Type"_s)) == u"XObject"
        && QBPDFStringValueOf(stream->object(u"Subtype"_s)) == u"Image";
}

// The image with the JPEG file as its data. Decode parameters of the replaced filter would
// misread the new data, so they go with it.
QBPDFObjectPtr withJPEGData(const QBPDFObjectPtr &image, const QByteArray &jpeg)
{
    QBPDFDictionaryMap entries = image->asStream()->dictionaryValue();
    entries.insert(u"Length"_s, QBPDFMakeInteger(jpeg.size()));
    entries.insert(u"Filter"_s, QBPDFMakeName(u"DCTDecode"_s));
    entries.remove(u"DecodeParms"_s);
    // Holder and number stay those of the replaced image, so references already made to it lead to
    // the new data.
    return QBPDFMakeStreamWithID(entries, jpeg, {0, quint64(jpeg.size())}, image->holder(), image->objectNumber(), 0);
}

QBPDFObjectPtr locationArray(QPointF location)
{
    return QBPDFMakeArray({QBPDFMakeReal(location.x()), QBPDFMakeReal(location.y())});
}

}

namespace qbpdf {

ImprintFormWriter::ImprintFormWriter(std::shared_ptr<IndirectObjectHolder> target, const QTransform &pageRotation)
    : m_target(std::move(target))
    , m_pageRotation(pageRotation)
{
}

// Stores a copy of the object under a newly reserved number and answers a reference to it: with
// number 12 reserved, the result is written as "12 0 R". The object passed in keeps its own
// identity.
std::shared_ptr<QBPDFObjectReference> ImprintFormWriter::registered(const QBPDFObjectPtr &object)
{
    const quint32 number = m_target->reserveObjectNumber();
    m_target->setObject(object->copyWithDocument(m_target, number, 0), number, 0);
    return QBPDFMakeReferenceWithID(m_target, number, 0);
}

std::optional<ImprintFormWriter::Written> ImprintFormWriter::write(const QBPDFImprint &imprint, const QString &name)
{
    const auto document = imprint.document();
    // The first page alone is used. No document, no pages or no content ends the work before
    // anything is written to the target.
    const auto pages = document ? PageHost::installed().pagesOf(*document) : QList<std::shared_ptr<QBPDFPage>>();
    const auto pageDictionary = pages.isEmpty() ? nullptr : pages.first()->pageDictionary();
    const auto content = pageDictionary ? contentStreamOf(*pageDictionary) : nullptr;
    if (!content)
        return std::nullopt;
    const std::optional<double> alpha = translucentAlpha(imprint);
    if (alpha)
        groupTranslucentImage(*pageDictionary);

    const std::optional<QByteArray> jpeg = sourceJPEG(imprint);
    // The first callback hands out target numbers, the second stores each object the copier
    // delivers and swaps image data on the way. Both refer to locals of this function, so the
    // copier must not outlive it.
    SubtreeCopier copier(m_target, [this] { return m_target->reserveObjectNumber(); },
                         [this, &jpeg](const QBPDFObjectPtr &object) {
                             const QBPDFObjectPtr kept = jpeg && isImage(object) ? withJPEGData(object, *jpeg) : object;
                             m_target->setObject(kept, kept->objectNumber(), 0);
                         });
    // Resources and MediaBox can be inherited in PDF, so they are looked up through the page's
    // ancestors and not just on the page itself.
    const QBPDFObjectPtr resources = pageDictionary->objectFromAncestorsForKey(u"Resources"_s);
    const QBPDFObjectPtr mediaBox = pageDictionary->objectFromAncestorsForKey(u"MediaBox"_s);
    QPointF location = imprint.location();
    // Infinity and NaN have no PDF notation; written out, they would spoil the location array and
    // the "cm" operands.
    if (!std::isfinite(location.x()) || !std::isfinite(location.y())) {
        logLine(u"fixing writing infinite imprint coordinate in output"_s);
        location = QPointF(0, 0);
    }
    // These are the encoded bytes, so Length counts them as stored and copyFilterEntries() has to
    // name their filter.
    const QByteArray bytes = content->storedBytes();
    QBPDFDictionaryMap form{
        {u"BBox"_s, mediaBox ? copier.copy(mediaBox) : QBPDFObjectArrayFromRect(QRectF())},
        {u"FormType"_s, QBPDFMakeInteger(1)},
        {u"Length"_s, QBPDFMakeInteger(bytes.size())},
        {u"FolvexLocation"_s, locationArray(location)},
        {u"Resources"_s, registered(resources && resources->asDictionary() ? copier.copyDirect(resources)
                                                                           : QBPDFMakeDictionary({}))},
        {u"Subtype"_s, QBPDFMakeName(u"Form"_s)},
        {u"Type"_s, QBPDFMakeName(u"XObject"_s)},
    };
    copyFilterEntries(*content, form, copier);
    // A flattened page object is written without its properties. The null test here is also what
    // propertiesArchive() relies on.
    if (!imprint.flatten() && imprint.dictionary())
        form.insert(u"FolvexKeyedDictionary"_s, propertiesArchive(imprint));

    Written written;
    written.form = registered(QBPDFMakeStream(form, bytes, {0, quint64(bytes.size())}));
    if (alpha) {
        // CA sets the alpha for strokes and ca the one for fills and images, so the whole drawing
        // gets the same translucency.
        written.graphicsState = registered(QBPDFMakeDictionary({{u"Type"_s, QBPDFMakeName(u"ExtGState"_s)},
                                                               {u"CA"_s, QBPDFMakeReal(*alpha)},
                                                               {u"ca"_s, QBPDFMakeReal(*alpha)}}));
    }
    // The form draws in media box coordinates, so the box's origin is taken off. A location of
    // (100, 200) and a box starting at (10, 20) give an offset of (90, 180), which puts the box's
    // corner on (100, 200).
    const QPointF offset = location - CGRectFromPDFArray(mediaBox).topLeft();
    const QByteArray data = drawing(name, offset, alpha.has_value());
    QBPDFDictionaryMap streamEntries{{u"Length"_s, QBPDFMakeInteger(data.size())}, {u"FolvexImprint"_s, written.form}};
    if (imprint.flatten())
        streamEntries.insert(u"Flattened"_s, QBPDFMakeBoolean(true));
    written.contentStream = registered(QBPDFMakeStream(streamEntries, data, {0, quint64(data.size())}));
    return written;
}

std::shared_ptr<QBPDFObjectReference> ImprintFormWriter::propertiesArchive(const QBPDFImprint &imprint)
{
    // Works on a copy of the map, so the page object keeps its file name and its colours.
    QVariantMap properties = *imprint.dictionary();
    properties.remove(QString::fromLatin1(QBPDFImprint::kFileNameKey));
    for (auto entry = properties.begin(); entry != properties.end(); ++entry) {
        // Colours are replaced by arrays before archiving, so the map passed to the archive writer
        // has no QBPDFColor among its direct values.
        if (entry.value().metaType() == QMetaType::fromType<QBPDFColor>())
            entry.value() = NSArrayFromXOSColor(entry.value().value<QBPDFColor>());
    }
    return registered(QBPDFMakeStreamByDeflating(KeyedArchiveWriter::dataWithRootDictionary(properties)));
}

// Builds the operators that draw the form. A later "cm" acts on the form first: the offset places
// it, then the page rotation turns the placed result. The surrounding "q" and "Q" keep the
// transforms and the alpha from affecting whatever the page draws next.
QByteArray ImprintFormWriter::drawing(const QString &name, QPointF offset, bool translucent) const
{
    const QByteArray eol = m_target->EOL();
    const QTransform &r = m_pageRotation;
    const QByteArray xObject = QBPDFMakeName(name)->directObject();
    // For the name "Im1" this gives " /Im1GS gs ", so the page's ExtGState must list the returned
    // graphics state under exactly that name.
    const QByteArray state = translucent ? " " + QBPDFMakeName(name + u"GS"_s)->directObject() + " gs " : QByteArray();
    return "q" + eol + "1 0 0 1 0 0 cm" + eol + fixed(r.m11()) + ' ' + fixed(r.m12()) + ' ' + fixed(r.m21()) + ' '
        + fixed(r.m22()) + ' ' + fixed(r.dx()) + ' ' + fixed(r.dy()) + " cm" + eol + "1 0 0 1 " + fixed(offset.x()) + ' '
        + fixed(offset.y()) + " cm" + eol + state + xObject + " Do" + eol + "Q";
}

} // namespace qbpdf
