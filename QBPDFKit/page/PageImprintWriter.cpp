/*
 * Stores a page's imprints in its dictionary as forms with content streams that draw them.
 * writePage() drops what an earlier store wrote for the page's own imprints, lets
 * ImprintFormWriter write the current ones, encloses the page content in a pair of markers and
 * then sets the page's entries in one call. Contents and resources are edited as copies, so the
 * page dictionary changes only at the end, while new markers enter the holder along the way. The
 * form names kept on the private page tell the next store which forms to replace.
 */
#include "page/PageImprintWriter.h"

#include "page/ImprintFormWriter.h"
#include "page/QBPDFPagePrivate.h"
#include "page/StoredImprintStreams.h"

#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include "objects/IndirectObjectHolder.h"
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/Log.h"

using namespace Qt::StringLiterals;

namespace {

const QString kImprintPrefix = u"FolvexImprint"_s;

// The page's "Contents" as a list: an array's elements (also through a reference), else the
// one entry.
QBPDFArrayList contentEntries(const QBPDFObjectDictionary &page)
{
    const QBPDFObjectPtr entry = page.dictionaryValue().value(u"Contents"_s);
    if (!entry)
        return {};
    // The elements are copied out of the array, and contentsValue() later builds a new one, so an
    // array object used elsewhere is not edited.
    if (const auto array = entry->asArray())
        return array->arrayValue();
    return {entry};
}

bool sameObject(const QBPDFObjectPtr &a, const QBPDFObjectPtr &b)
{
    if (!a || !b)
        return a == b;
    // Number and generation identify an object even when the two pointers differ, as for separate
    // references to one stream. This holds within one document only. If either side has no number,
    // what they resolve to is compared.
    if (a->objectNumber() && b->objectNumber())
        return a->objectNumber() == b->objectNumber() && a->generation() == b->generation();
    return a->resolvedObject() == b->resolvedObject();
}

bool containsObject(const QBPDFArrayList &list, const QBPDFObjectPtr &object)
{
    return std::any_of(list.cbegin(), list.cend(), [&object](const QBPDFObjectPtr &each) { return sameObject(each, object); });
}

std::shared_ptr<QBPDFObjectDictionary> streamDictionary(const QBPDFObjectPtr &entry)
{
    const auto stream = entry ? entry->asStream() : nullptr;
    return stream ? stream->dictionary() : nullptr;
}

bool isFlattened(const QBPDFObjectPtr &entry)
{
    const auto dictionary = streamDictionary(entry);
    const QBPDFObjectPtr flattened = dictionary ? dictionary->object(u"Flattened"_s) : nullptr;
    return flattened && flattened->asBoolean().value_or(false);
}

bool isMarker(const QBPDFObjectPtr &entry)
{
    const auto dictionary = streamDictionary(entry);
    // The key's presence is enough; its value is not looked at.
    return dictionary && dictionary->object(u"FolvexMarker"_s);
}

QByteArray decodedData(const QBPDFObjectPtr &entry)
{
    const auto stream = entry ? entry->asStream() : nullptr;
    // An entry that is not a stream yields empty data, which matches neither "q" nor "Q" in
    // wrapInMarkers().
    return stream ? stream->decodedData()->data() : QByteArray();
}

QBPDFDictionaryMap dictionaryEntries(const QBPDFObjectPtr &value)
{
    // A missing value or one of another type gives an empty map, so writePage() can start from
    // nothing on a page without resources.
    const auto dictionary = value ? value->asDictionary() : nullptr;
    return dictionary ? dictionary->dictionaryValue() : QBPDFDictionaryMap();
}

QBPDFObjectPtr newMarker(const std::shared_ptr<qbpdf::IndirectObjectHolder> &holder, const QByteArray &data)
{
    const quint32 number = holder->reserveObjectNumber();
    // The number is reserved first because the stream is built with it. The Length of 1 fits only
    // one-byte data such as "q" or "Q".
    holder->setObject(QBPDFMakeStreamWithID({{u"Length"_s, QBPDFMakeInteger(1)}, {u"FolvexMarker"_s, QBPDFMakeInteger(1)}},
                                            data, {0, quint64(data.size())}, holder, number, 0),
                      number, 0);
    return QBPDFMakeReferenceWithID(holder, number, 0);
}

// Puts the page content between one "q" and one "Q" marker, before the page-object streams at
// the end; markers of an earlier store are reused.
void wrapInMarkers(const std::shared_ptr<qbpdf::IndirectObjectHolder> &holder, QBPDFArrayList &contents,
                   const QBPDFArrayList &imprintStreams)
{
    // "q" saves the graphics state and "Q" restores it, so a transform or colour left set by the
    // page content does not affect the page-object streams after the pair.
    QBPDFArrayList markers;
    std::copy_if(contents.cbegin(), contents.cend(), std::back_inserter(markers), isMarker);
    QBPDFObjectPtr opening, closing;
    // Fewer than two markers cannot form a pair: a single one is dropped below and both are
    // written new. Of several, the first "q" and the first "Q" are reused.
    if (markers.size() >= 2) {
        for (const QBPDFObjectPtr &marker : std::as_const(markers)) {
            const QByteArray data = decodedData(marker);
            if (data == "q" && !opening)
                opening = marker;
            else if (data == "Q" && !closing)
                closing = marker;
        }
    }
    // All markers leave the list before the pair is placed, so surplus ones vanish and the old
    // positions do not matter.
    contents.removeIf(isMarker);
    contents.prepend(opening ? opening : newMarker(holder, "q"));
    // After the last entry that is page content: a listed stream amid the page's content stays
    // where it is, inside the pair.
    qsizetype end = contents.size();
    while (end > 1 && containsObject(imprintStreams, contents.at(end - 1)))
        --end;
    contents.insert(end, closing ? closing : newMarker(holder, "Q"));
}

QBPDFObjectPtr contentsValue(const QBPDFArrayList &contents)
{
    // A single entry is stored directly; an empty list becomes an empty array.
    return contents.size() == 1 ? contents.first() : QBPDFMakeArray(contents);
}

}

namespace qbpdf {

QString PageImprintWriter::createName(bool flattened, const QBPDFDictionaryMap &xObjects)
{
    // Both prefixes share one counter, and each try uses up a number: if "FolvexImprint2" is
    // taken, the next try is "FolvexImprint3". The counter is not reset between stores.
    const QString prefix = flattened ? u"FolvexFlattened"_s : kImprintPrefix;
    QString name;
    do
        name = prefix + QString::number(m_nameCount++);
    while (xObjects.contains(name));
    return name;
}

void PageImprintWriter::writePage(QBPDFPage &page)
{
    const auto dictionary = page.pageDictionary();
    const auto holder = dictionary ? dictionary->holder() : nullptr;
    if (!holder)
        return;
    QBPDFPagePrivate &pagePrivate = QBPDFPagePrivate::get(page);
    const QBPDFObjectPtr oldEntry = dictionary->object(u"FolvexImprints"_s);
    // An old entry or old form names are reason enough to go on without any imprints, since the
    // earlier store then has to be cleared from the page.
    if (!oldEntry && page.contentImprints().isEmpty() && pagePrivate.imprintFormNames().isEmpty())
        return;

    // The page's own page objects of an earlier store are written again below. Flattened ones
    // are page content, and streams listed for anything else (forms that could not be read back,
    // or of another format) are none of the page objects: both stay as they are.
    const QBPDFArrayList oldImprints = oldEntry && oldEntry->asArray() ? oldEntry->asArray()->arrayValue() : QBPDFArrayList();
    // Skips as many numbers as streams were listed, which saves tries; createName() still checks
    // each name against the XObjects.
    m_nameCount += quint32(oldImprints.size());
    const StoredImprintStreams own(dictionary, pagePrivate.imprintFormNames());
    QBPDFArrayList contents = contentEntries(*dictionary);
    QBPDFArrayList imprintStreams;
    for (const QBPDFObjectPtr &old : oldImprints) {
        // An own stream leaves the contents and is not listed again. Any other old stream goes
        // back on the list, so it stays in FolvexImprints and wrapInMarkers() recognises it.
        if (!isFlattened(old) && own.drawsPageObject(old))
            contents.removeIf([&old](const QBPDFObjectPtr &entry) { return sameObject(entry, old); });
        else
            imprintStreams.append(old);
    }

    // The page gets resources of its own: one it shares with other pages stays as it is.
    QBPDFDictionaryMap resources = dictionaryEntries(dictionary->objectFromAncestorsForKey(u"Resources"_s));
    QBPDFDictionaryMap xObjects = dictionaryEntries(resources.value(u"XObject"_s));
    // Removing the earlier forms before new names are chosen also frees their names for
    // createName().
    for (const QString &name : pagePrivate.imprintFormNames())
        xObjects.remove(name);
    QStringList formNames;
    QBPDFDictionaryMap graphicsStates = dictionaryEntries(resources.value(u"ExtGState"_s));
    ImprintFormWriter writer(holder, QBPDFPage::pageTransformForRotation(qint64(page.rotationAngle()), page.pageBounds(),
                                                                         page.pageCroppedBounds()));
    for (const auto &imprint : page.contentImprints()) {
        // xObjects gains each form as it is written, so names within one store differ too. A
        // skipped imprint uses up a number but leaves no entry in the page's lists.
        const QString name = createName(imprint->flatten(), xObjects);
        const auto written = writer.write(*imprint, name);
        if (!written) {
            logLine(u"A page object without a one-page drawing is not stored"_s);
            continue;
        }
        xObjects.insert(name, written->form);
        // The form of a flattened imprint is left out of formNames, so the next store does not
        // remove it from the XObjects.
        if (!imprint->flatten())
            formNames.append(name);
        // Appending keeps the order of contentImprints(): a later imprint is painted over an
        // earlier one.
        contents.append(written->contentStream);
        imprintStreams.append(written->contentStream);
        if (written->graphicsState)
            graphicsStates.insert(name + u"GS"_s, written->graphicsState);
    }
    // Has to follow the loop, since the closing marker is placed in front of the listed streams at
    // the end. Without listed streams, markers already in the contents stay where they are.
    if (!imprintStreams.isEmpty())
        wrapInMarkers(holder, contents, imprintStreams);

    // Removed first so that no XObject entry remains when the last form is gone.
    resources.remove(u"XObject"_s);
    if (!xObjects.isEmpty())
        resources.insert(u"XObject"_s, QBPDFMakeDictionary(xObjects));
    if (!graphicsStates.isEmpty())
        resources.insert(u"ExtGState"_s, QBPDFMakeDictionary(graphicsStates));
    QStringList removed;
    QBPDFDictionaryMap entries{{u"Contents"_s, contentsValue(contents)}, {u"Resources"_s, QBPDFMakeDictionary(resources)}};
    // The old list is either replaced or removed, so it never names streams that were just taken
    // out of the contents.
    if (imprintStreams.isEmpty())
        removed << u"FolvexImprints"_s;
    else
        entries.insert(u"FolvexImprints"_s, QBPDFMakeArray(imprintStreams));
    dictionary->addEntriesFromDictionary(entries, removed);
    // Replaces the names of the previous store, which were still needed above to find its streams
    // and forms.
    pagePrivate.setImprintFormNames(formNames);
}

} // namespace qbpdf
