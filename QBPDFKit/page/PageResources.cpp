/*
 * Gathers the resource dictionaries reachable from a page and re-encodes its one-bit images. Two
 * recursive walks share the same pattern: enter a dictionary on the current path, handle it,
 * descend into the Resources of its XObjects, then leave it. One walk hands each dictionary to a
 * callback, the other builds a list, and both work from dictionaries read afresh on each call.
 * Images are looked up in the page's own XObject entries, and a re-encoded stream is handed back
 * to the document through the page host.
 */
#include "page/PageResources.h"

#include "images/DictionaryLookup.h"
#include "page/PageContentWriter.h"
#include "page/PageHost.h"

#include "codecs/CCITT.h"
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include "images/CCITTImage.h"
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

// Far deeper than forms nest in real files.
constexpr qsizetype kDeepestNesting = 256;

// Follows a reference before checking the type. A null dictionary, a missing key and a value of
// another type all give null, so calls can be chained without checks in between.
std::shared_ptr<QBPDFObjectDictionary> dictionaryEntry(const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                                                       const QString &key)
{
    const QBPDFObjectPtr value = dictionary ? dictionary->object(key) : nullptr;
    const QBPDFObjectPtr resolved = value ? value->resolvedObject() : nullptr;
    return resolved && resolved->objectType() == QBPDFObjectTypeDictionary ? resolved->asDictionary() : nullptr;
}

// Looks at the values as stored, without resolving them. A null value fails the test; an empty
// list passes it.
bool allReferences(const QList<QBPDFObjectPtr> &values)
{
    return std::all_of(values.begin(), values.end(), [](const QBPDFObjectPtr &value) {
        return value && value->objectType() == QBPDFObjectTypeReference;
    });
}

} // namespace

// False means nothing was recorded, so the caller must return without calling leave().
bool PageResources::Path::enter(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    // A direct dictionary read again is a new object; the depth bound ends such a cycle too.
    const quint32 number = dictionary->objectNumber();
    // Object number 0 marks a direct dictionary, which has no number to go by and is told apart by
    // its address.
    if (number != 0 ? numbers.contains(number) : direct.contains(dictionary.get()))
        return false;
    if (numbers.size() + direct.size() >= kDeepestNesting)
        return false;
    if (number != 0)
        numbers.insert(number);
    else
        direct.insert(dictionary.get());
    return true;
}

// Taking the dictionary off the path lets a sibling branch enter it again. If two forms both use
// resources 12, those are visited twice; only a form nested inside itself is stopped.
void PageResources::Path::leave(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    if (const quint32 number = dictionary->objectNumber())
        numbers.remove(number);
    else
        direct.remove(dictionary.get());
}

std::shared_ptr<QBPDFObjectDictionary> PageResources::pageResources() const
{
    return m_page.pageDictionary() ? PageContentWriter(m_page).pageResources() : nullptr;
}

// XObjects without Resources add nothing. A form listed under two names adds its Resources twice.
PageResources::Dictionaries PageResources::xObjectResources(const std::shared_ptr<QBPDFObjectDictionary> &resources)
{
    Dictionaries found;
    const auto xObjects = dictionaryEntry(resources, u"XObject"_s);
    if (!xObjects)
        return found;
    for (const QBPDFObjectPtr &value : xObjects->dictionaryValue()) {
        if (const auto formResources = dictionaryEntry(DictionaryLookup::dictionaryOf(value), u"Resources"_s))
            found.append(formResources);
    }
    return found;
}

void PageResources::walk(const std::shared_ptr<QBPDFObjectDictionary> &resources, const Block &block, Path &path) const
{
    if (!resources || !path.enter(resources))
        return;
    // The block runs before the XObjects are read, so entries it changes in this dictionary affect
    // where the walk goes next.
    block(resources);
    for (const auto &inner : xObjectResources(resources))
        walk(inner, block, path);
    path.leave(resources);
}

void PageResources::performForResource(const std::shared_ptr<QBPDFObjectDictionary> &resources, const Block &block) const
{
    Path path;
    walk(resources, block, path);
}

PageResources::Dictionaries PageResources::appearanceResources() const
{
    Dictionaries found;
    const auto dictionary = m_page.pageDictionary();
    const QBPDFObjectPtr annots = dictionary ? dictionary->object(u"Annots"_s) : nullptr;
    const QBPDFObjectPtr resolved = annots ? annots->resolvedObject() : nullptr;
    const auto array = resolved && resolved->objectType() == QBPDFObjectTypeArray ? resolved->asArray() : nullptr;
    // A single direct annotation gives up the whole page's list, whereas a direct appearance below
    // skips just its own annotation.
    if (!array || !allReferences(array->arrayValue()))
        return found;
    for (const QBPDFObjectPtr &annotation : array->arrayValue()) {
        const auto appearances = dictionaryEntry(DictionaryLookup::dictionaryOf(annotation), u"AP"_s);
        if (!appearances || !allReferences(appearances->dictionaryValue().values()))
            continue;
        for (const QBPDFObjectPtr &appearance : appearances->dictionaryValue()) {
            if (const auto resources = dictionaryEntry(DictionaryLookup::dictionaryOf(appearance), u"Resources"_s))
                found.append(resources);
        }
    }
    return found;
}

// Each start gets a new path, so a dictionary shared by the page and an appearance reaches the
// block more than once; the block has to tolerate repeats.
void PageResources::performForAllResource(const Block &block) const
{
    performForResource(pageResources(), block);
    for (const auto &resources : appearanceResources())
        performForResource(resources, block);
}

void PageResources::collect(const std::shared_ptr<QBPDFObjectDictionary> &resources, Dictionaries &list, Path &path) const
{
    if (!resources || !path.enter(resources))
        return;
    list.append(resources);
    // An image dictionary names its colour space directly, so it is wrapped in a new dictionary
    // under the same key, letting readers of the list find it like any other entry.
    if (DictionaryLookup::name(resources, u"Type"_s) == u"XObject"_s && DictionaryLookup::name(resources, u"Subtype"_s) == u"Image"_s) {
        if (const QBPDFObjectPtr colorSpace = resources->object(u"ColorSpace"_s))
            list.append(QBPDFMakeDictionary({{u"ColorSpace"_s, colorSpace->resolvedObject()}}));
    }
    for (const auto &inner : xObjectResources(resources))
        collect(inner, list, path);
    path.leave(resources);
}

PageResources::Dictionaries PageResources::allResource(const std::shared_ptr<QBPDFObjectDictionary> &resources) const
{
    Dictionaries list;
    Path path;
    collect(resources, list, path);
    return list;
}

// Covers the page's own XObjects, not images inside forms. Width and Height need only be present
// as integers: a zero passes here and is turned away when compressing.
QList<std::shared_ptr<QBPDFObjectStream>> PageResources::imageXObjects() const
{
    QList<std::shared_ptr<QBPDFObjectStream>> images;
    const auto xObjects = dictionaryEntry(pageResources(), u"XObject"_s);
    if (!xObjects)
        return images;
    for (const QBPDFObjectPtr &value : xObjects->dictionaryValue()) {
        const QBPDFObjectPtr resolved = value ? value->resolvedObject() : nullptr;
        const auto stream = resolved ? resolved->asStream() : nullptr;
        const auto dictionary = stream ? stream->dictionary() : nullptr;
        if (dictionary && DictionaryLookup::name(dictionary, u"Subtype"_s) == u"Image"_s
            && DictionaryLookup::integer(dictionary, u"Width"_s) && DictionaryLookup::integer(dictionary, u"Height"_s))
            images.append(stream);
    }
    return images;
}

void PageResources::compressImageXObject(const std::shared_ptr<QBPDFObjectStream> &stream) const
{
    const auto dictionary = stream ? stream->dictionary() : nullptr;
    // A missing BitsPerComponent also differs from 1, so such an image is left alone.
    if (!dictionary || DictionaryLookup::integer(dictionary, u"BitsPerComponent"_s) != 1
        || !DictionaryLookup::isOneComponentImage(dictionary))
        return;
    const QBPDFObjectPtr filter = dictionary->object(u"Filter"_s);
    const QBPDFObjectPtr resolvedFilter = filter ? filter->resolvedObject() : nullptr;
    if (resolvedFilter && resolvedFilter->objectType() == QBPDFObjectTypeName
        && resolvedFilter->stringValue() == u"CCITTFaxDecode"_s)
        return;
    const qint64 width = DictionaryLookup::integer(dictionary, u"Width"_s).value_or(-1);
    const qint64 height = DictionaryLookup::integer(dictionary, u"Height"_s).value_or(-1);
    // Dividing the limit avoids overflow in width * height, and testing height first rules out
    // division by zero. Missing sizes arrive as -1 and stop here.
    if (width < 1 || height < 1 || width > ccittMaximumPixels / height)
        return;
    // Rows are padded to whole bytes: a width of 10 gives (10 + 7) / 8 = 2 bytes per row.
    const auto decoded = stream->decodedData();
    // The encoder refuses data shorter than the rows: a truncated image stays as it is.
    const QByteArray encoded = decoded ? ccitt(decoded->data(), width, height, 1, (width + 7) / 8, true) : QByteArray();
    if (encoded.isEmpty())
        return;
    // Every other entry stays: Decode, ImageMask, Mask, SMask and the colour space keep what
    // the samples mean.
    stream->setDictionary(QBPDFMakeDictionary(dictionary->dictionaryValue()));
    stream->updateEncodedData(encoded, xObjectDictionaryFor(encoded, width, height, true));
    // A stream numbered 0, or a page without a document, keeps the new data in the stream object
    // alone.
    if (const auto document = m_page.pageDocument(); document && stream->objectNumber() != 0)
        PageHost::installed().setObject(*document, stream);
}

} // namespace qbpdf
