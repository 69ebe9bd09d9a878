#include "page/PageRotationRemover.h"

#include "page/PageAnnotations.h"
#include "page/PageContentWriter.h"
#include "page/PageHost.h"

#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include "objects/IndirectObjectHolder.h"
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

#include <algorithm>

namespace qbpdf {

namespace {

// Files from this producer break when their content is rewritten.
const QString kUnrewritableProducer = u"Creo Normalizer JTP"_s;

qint64 normalisedAngle(qint64 angle)
{
    return ((angle % 360) + 360) % 360;
}

QRectF mappedRect(const QTransform &transform, const QRectF &rect)
{
    return qbpdf::CGRoundedRect(transform.mapRect(rect.normalized()));
}

// The pairs of numbers of the array mapped by the transform and rounded, in their order.
std::shared_ptr<QBPDFObjectArray> mappedPoints(const QTransform &transform, const QBPDFObjectPtr &array)
{
    QBPDFArrayList numbers;
    for (const QPointF point : qbpdf::NSArrayFromPDFArrayPoints(array)) {
        const QPointF mapped = qbpdf::CGRoundedPoint(transform.map(point));
        numbers << QBPDFMakeReal(mapped.x()) << QBPDFMakeReal(mapped.y());
    }
    return QBPDFMakeArray(numbers);
}

bool hasElements(const QBPDFObjectPtr &value)
{
    const auto array = value ? value->asArray() : nullptr;
    return array && array->count() > 0;
}

// A counter-clockwise angle (an optional integer entry) after the page under it turned clockwise
// by `angle` into its content: what looked upright on the turned page stays so; none for 0.
QBPDFObjectPtr turnedAngle(const QBPDFObjectPtr &entry, quint64 angle)
{
    const qint64 turned = normalisedAngle((entry ? entry->asInteger().value_or(0) : 0) - qint64(angle));
    return turned != 0 ? QBPDFMakeInteger(turned) : nullptr;
}

bool isMarkerStream(const std::shared_ptr<QBPDFObjectStream> &stream)
{
    const auto dictionary = stream->dictionary();
    return dictionary && dictionary->object(u"FolvexMarker"_s);
}

// The page's content entries: the array's elements or the one stream, as stored.
QBPDFArrayList contentEntries(const QBPDFObjectDictionary &page)
{
    const QBPDFObjectPtr stored = page.dictionaryValue().value(u"Contents"_s);
    const QBPDFObjectPtr resolved = stored ? stored->resolvedObject() : nullptr;
    if (!resolved)
        return {};
    if (resolved->asStream())
        return {stored};
    const auto array = resolved->asArray();
    return array ? array->arrayValue() : QBPDFArrayList();
}

std::shared_ptr<QBPDFObjectStream> newContentStream(const std::shared_ptr<QBPDFDocument> &document, const QByteArray &bytes)
{
    PageHost &host = PageHost::installed();
    const auto stream =
        QBPDFMakeStreamByDeflatingWithID(bytes, host.holder(document), host.reserveObjectNumber(*document), 0);
    host.setObject(*document, stream);
    return stream;
}

} // namespace

bool PageRotationRemover::removeRotation()
{
    const auto document = m_page.pageDocument();
    const auto dictionary = m_page.pageDictionary();
    if (!document || !dictionary || !isRewritable(document))
        return false;
    const quint64 angle = m_page.rotationAngle() % 360;
    const QRectF mediaBox = m_page.mediaBox();
    const QRectF cropBox = m_page.cropBox();
    const QTransform transform = QBPDFPage::rectTransformForRotation(angle, m_page.visibleArea());
    const QByteArray operatorText = QBPDFPage::modifyCTMOperationForTransform(transform);

    m_page.setRotationAngle(0);
    // The page tree's nodes may be shared with pages that keep their rotation: the page says
    // its own 0 instead of changing them.
    if (dictionary->objectFromAncestorsForKey(u"Rotate"_s))
        dictionary->setObject(u"Rotate"_s, QBPDFMakeInteger(0));
    transformBoxes(transform, mediaBox, cropBox);
    if (const auto structure = m_page.hasStreamStructure() ? m_page.streamStructure() : nullptr;
        structure && !structure->isUnusable()) {
        structure->prepend({QBPDFStreamElement::cm(transform)});
        PageContentWriter(m_page).updatePageFromStructure(false);
    } else {
        wrapContentStreams(document, operatorText);
    }
    const QByteArray eol = PageHost::installed().holder(document)->EOL();
    carryImprints(transform, "q" + eol + operatorText + eol);
    carryAnnotations(document, transform, angle);
    return true;
}

bool PageRotationRemover::isRewritable(const std::shared_ptr<QBPDFDocument> &document)
{
    if (PageHost::installed().producer(*document).contains(kUnrewritableProducer))
        return false;
    // The boxes are asked first: an upright page's content is not even read (every open asks).
    if (!m_page.hasCropBox() && !m_page.hasRotationAngle())
        return false;
    const QRectF visible = m_page.visibleArea();
    // Boxes that do not overlap leave nothing to turn upright.
    if (visible.isEmpty() || !QBPDFCGPointIsValid(visible.topLeft()))
        return false;
    if (m_page.rotationAngle() % 360 == 0 && visible.topLeft() == QPointF(0, 0))
        return false;
    const auto entries = contentEntries(*m_page.pageDictionary());
    return std::all_of(entries.cbegin(), entries.cend(), [](const QBPDFObjectPtr &entry) {
        const auto stream = entry ? entry->asStream() : nullptr;
        return stream && stream->canDecodeData();
    });
}

void PageRotationRemover::transformBoxes(const QTransform &transform, const QRectF &mediaBox, const QRectF &cropBox)
{
    m_page.setMediaBox(mappedRect(transform, mediaBox));
    m_page.setCropBox(mappedRect(transform, cropBox));
    const auto dictionary = m_page.pageDictionary();
    for (const QString &key : {u"ArtBox"_s, u"BleedBox"_s, u"TrimBox"_s}) {
        if (const QBPDFObjectPtr box = dictionary->object(key))
            dictionary->setObject(key, QBPDFObjectArrayFromRect(mappedRect(transform, qbpdf::CGRectFromPDFArray(box))));
    }
}

void PageRotationRemover::wrapContentStreams(const std::shared_ptr<QBPDFDocument> &document, const QByteArray &operatorText)
{
    const auto dictionary = m_page.pageDictionary();
    const QBPDFArrayList entries = contentEntries(*dictionary);
    // The page's own streams: marker streams are left out, and so is everything after the
    // second marker (the stored imprints' content).
    qsizetype first = -1;
    qsizetype last = -1;
    int markers = 0;
    for (qsizetype index = 0; index < entries.size() && markers < 2; ++index) {
        if (isMarkerStream(entries.at(index)->asStream())) {
            ++markers;
            continue;
        }
        if (first < 0)
            first = index;
        last = index;
    }
    if (first < 0)
        return;
    // The streams may be shared with other pages: they stay as they are, and the page's own
    // array gets the save, the transform and the restore as streams of their own.
    const QByteArray eol = PageHost::installed().holder(document)->EOL();
    QBPDFArrayList wrapped = entries.mid(0, first);
    wrapped << QBPDFMakeReference(newContentStream(document, "q" + eol + operatorText + eol));
    wrapped << entries.mid(first, last - first + 1);
    wrapped << QBPDFMakeReference(newContentStream(document, eol + "Q"));
    wrapped << entries.mid(last + 1);
    dictionary->setObject(u"Contents"_s, QBPDFMakeArray(wrapped));
}

void PageRotationRemover::carryImprints(const QTransform &transform, const QByteArray &prefix)
{
    const QBPDFObjectPtr imprints = m_page.pageDictionary()->object(u"FolvexImprints"_s);
    const auto list = imprints ? imprints->asArray() : nullptr;
    if (!list)
        return;
    for (const QBPDFObjectPtr &entry : list->arrayValue()) {
        const auto content = entry ? entry->asStream() : nullptr;
        const auto contentDictionary = content ? content->dictionary() : nullptr;
        const QBPDFObjectPtr formEntry = contentDictionary ? contentDictionary->object(u"FolvexImprint"_s) : nullptr;
        const auto form = formEntry ? formEntry->asStream() : nullptr;
        const auto formDictionary = form ? form->dictionary() : nullptr;
        if (!formDictionary || !form->canDecodeData())
            continue;
        QBPDFDictionaryMap entries{{u"FolvexMatrix"_s, QBPDFObjectArrayFromTransform(transform)}};
        // The corners keep their order, so they may come out reversed.
        for (const QString &key : {u"BBox"_s, u"FolvexLocation"_s}) {
            if (const QBPDFObjectPtr points = formDictionary->object(key))
                entries.insert(key, mappedPoints(transform, points));
        }
        form->updateWithData(prefix + form->decodedData()->data());
        form->dictionary()->addEntriesFromDictionary(entries);
    }
}

void PageRotationRemover::carryAnnotations(const std::shared_ptr<QBPDFDocument> &document, const QTransform &transform,
                                           quint64 angle)
{
    // The records the page lists and those of its annotation objects, once read: the writer
    // writes the objects' own, which a rebuild of the document's bytes parts from the listed
    // ones. Each is turned once.
    const auto holder = PageHost::installed().holder(document);
    const QList<std::shared_ptr<QBPDFAnnotation>> objects =
        m_page.processedAnnotations() ? m_page.annotationImprints() : QList<std::shared_ptr<QBPDFAnnotation>>();
    QList<std::shared_ptr<QBPDFObjectDictionary>> records;
    const QBPDFObjectPtr annotations = m_page.pageDictionary()->object(u"Annots"_s);
    for (const QBPDFObjectPtr &entry : annotations && annotations->asArray() ? annotations->asArray()->arrayValue()
                                                                            : QBPDFArrayList())
        records << (entry ? entry->asDictionary() : nullptr);
    const PageAnnotationFunctions &functions = pageAnnotationFunctions();
    for (const auto &object : objects)
        records << functions.annotationRecord(*object);
    std::set<const QBPDFObjectDictionary *> turned;
    for (const auto &record : std::as_const(records)) {
        if (record && record->holder() == holder && turned.insert(record.get()).second)
            carryAnnotation(document, *record, transform, angle);
    }
    for (const auto &object : objects) {
        if (turned.contains(functions.annotationRecord(*object).get()))
            functions.takeTurnedRecord(*object);
    }
}

void PageRotationRemover::carryAnnotation(const std::shared_ptr<QBPDFDocument> &document,
                                          QBPDFObjectDictionary &annotation, const QTransform &transform, quint64 angle)
{
    QBPDFDictionaryMap entries;
    QStringList removed;
    for (const QString &key : {u"CL"_s, u"L"_s, u"QuadPoints"_s, u"Vertices"_s}) {
        if (const QBPDFObjectPtr points = annotation.object(key); hasElements(points))
            entries.insert(key, mappedPoints(transform, points));
    }
    // Each ink stroke is an array of points of its own.
    if (const QBPDFObjectPtr ink = annotation.object(u"InkList"_s); hasElements(ink)) {
        QBPDFArrayList strokes;
        for (const QBPDFObjectPtr &stroke : ink->asArray()->arrayValue())
            strokes << mappedPoints(transform, stroke);
        entries.insert(u"InkList"_s, QBPDFMakeArray(strokes));
    }
    if (const QBPDFObjectPtr rect = annotation.object(u"Rect"_s)) {
        const QRectF outer = qbpdf::CGRectFromPDFArray(rect).normalized();
        const QRectF turnedOuter = mappedRect(transform, outer);
        entries.insert(u"Rect"_s, QBPDFObjectArrayFromRect(turnedOuter));
        // The insets of "RD" go with the sides they measure.
        if (const auto insets = annotation.arrayFor(u"RD"_s); insets && insets->count() == 4) {
            const QRectF inner = QBPDFRectFromRectAndEdgeInsets(outer, QBPDFEdgeInsetsFromPDFArray(insets));
            entries.insert(u"RD"_s, QBPDFArrayFromEdgeInsets(
                                        QBPDFEdgeInsetsFromOutAndInnerRect(turnedOuter, mappedRect(transform, inner))));
        }
    }
    if (const QBPDFObjectPtr rotate = turnedAngle(annotation.object(u"Rotate"_s), angle))
        entries.insert(u"Rotate"_s, rotate);
    else
        removed << u"Rotate"_s;
    // The widget's characteristics belong to it alone; its appearance turns with the page.
    if (const QBPDFObjectPtr mk = annotation.object(u"MK"_s); mk && mk->asDictionary())
        mk->asDictionary()->setObject(u"R"_s, turnedAngle(mk->asDictionary()->object(u"R"_s), angle));
    annotation.addEntriesFromDictionary(entries, removed);
    carryAppearances(document, annotation.object(u"AP"_s), transform);
}

void PageRotationRemover::carryAppearances(const std::shared_ptr<QBPDFDocument> &document,
                                           const QBPDFObjectPtr &appearances, const QTransform &transform)
{
    const auto map = appearances ? appearances->asDictionary() : nullptr;
    if (!map)
        return;
    const auto holder = PageHost::installed().holder(document);
    for (const QBPDFObjectPtr &entry : map->dictionaryValue()) {
        const QBPDFObjectPtr resolved = entry ? entry->resolvedObject() : nullptr;
        if (!resolved)
            continue;
        const auto states = resolved->asDictionary();
        const QBPDFArrayList streams = states ? QBPDFArrayList(states->dictionaryValue().values()) : QBPDFArrayList{resolved};
        for (const QBPDFObjectPtr &state : streams) {
            const auto stream = state ? state->asStream() : nullptr;
            if (!stream || stream->holder() != holder || stream->objectNumber() == 0
                || !m_handledAppearances.insert(stream.get()).second)
                continue;
            // Form space goes through the old matrix first, then into the upright page.
            const QTransform matrix = qbpdf::CGAffineTransformFromQBPDFObjectArray(stream->object(u"Matrix"_s));
            stream->setObject(u"Matrix"_s, QBPDFObjectArrayFromTransform(matrix * transform));
        }
    }
}

} // namespace qbpdf
