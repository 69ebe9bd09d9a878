#include "page/UndrawnImageDrop.h"

#include "page/PageContentWriter.h"
#include "page/PageHost.h"

#include "images/DictionaryLookup.h"
#include "objects/IndirectObjectHolder.h"
#include <QBPDFKit/content/Node.h>
#include <QBPDFKit/content/QBPDFStreamElement.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/content/QBPDFStreamList.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QSet>

#include <vector>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

const QString kXObject = u"XObject"_s;
const QString kResources = u"Resources"_s;
// An image reaches a mask, a colour space and a few numbers; a walk stops here whatever the
// file says, and the objects beyond come back with the file's bytes only.
constexpr qsizetype kMostKeptObjects = 64;

bool isDirectDictionary(const QBPDFObjectPtr &stored)
{
    return stored && stored->objectType() == QBPDFObjectTypeDictionary && stored->objectNumber() == 0;
}

bool sameObject(const QBPDFObjectPtr &value, const std::shared_ptr<QBPDFObjectStream> &image)
{
    if (!value || !image)
        return false;
    if (image->objectNumber() != 0 && value->objectNumber() == image->objectNumber()
        && value->generation() == image->generation())
        return true;
    return value->resolvedObject() == image;
}

// A dictionary of the stored entries, written in place: direct dictionaries and arrays among
// them are copied too, so that later edits of the copy reach no one else.
std::shared_ptr<QBPDFObjectDictionary> directCopy(const QBPDFObjectDictionary &dictionary)
{
    QBPDFDictionaryMap entries = dictionary.dictionaryValue();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const QBPDFObjectPtr &value = it.value();
        const bool container = value->objectType() == QBPDFObjectTypeDictionary || value->objectType() == QBPDFObjectTypeArray;
        if (container && value->objectNumber() == 0)
            it.value() = value->copy();
    }
    return QBPDFMakeDictionary(entries);
}

bool isImage(const QBPDFObjectStream &stream)
{
    return DictionaryLookup::name(stream.dictionary(), u"Subtype"_s) == u"Image"_s;
}

// The values a container holds, as stored.
QBPDFArrayList valuesOf(const QBPDFObjectPtr &container)
{
    if (container->objectType() == QBPDFObjectTypeArray)
        return container->arrayValue();
    if (container->objectType() == QBPDFObjectTypeDictionary || container->objectType() == QBPDFObjectTypeStream)
        return container->dictionaryValue().values();
    return {};
}

bool mentionsAny(const QByteArray &content, const QStringList &names)
{
    return std::any_of(names.cbegin(), names.cend(),
                       [&content](const QString &name) { return content.contains('/' + name.toUtf8()); });
}

// Whether the element draws an XObject under one of the names; content the parse kept as bytes
// counts when it mentions one.
bool invokesAny(const QBPDFStreamElement &element, const QStringList &names)
{
    if (const auto *form = element.payloadIf<QBPDFStreamElement::FormInvocation>())
        return names.contains(form->name);
    if (const auto *image = element.payloadIf<std::shared_ptr<QBPDFImage>>())
        return *image && names.contains((*image)->name());
    if (const auto *bytes = element.payloadIf<QByteArray>())
        return mentionsAny(*bytes, names);
    return element.kind() == QBPDFStreamElement::Kind::streamable && mentionsAny(element.dataForStream(), names);
}

// Whether the entry names no resources of its own, so that what it draws takes its names from
// the page's resources; the parse does not read such content.
bool lacksResources(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    return dictionary && !dictionary->object(u"Resources"_s);
}

// Whether anything the page's resources hold draws with the page's names without the parse
// reading it: a soft-mask group, a Type 3 font or a tiling pattern with no resources of its own.
bool drawsUnreadWithPageNames(const QBPDFObjectDictionary &resources)
{
    const auto any = [&resources](const QString &category, const auto &fallsBack) {
        const auto entries = resources.dictionaryFor(category);
        if (!entries)
            return false;
        const QBPDFDictionaryMap values = entries->dictionaryValue();
        return std::any_of(values.cbegin(), values.cend(), [&fallsBack](const QBPDFObjectPtr &value) {
            const auto dictionary = DictionaryLookup::dictionaryOf(value);
            return dictionary && fallsBack(dictionary);
        });
    };
    return any(u"ExtGState"_s, [](const std::shared_ptr<QBPDFObjectDictionary> &state) {
               const auto group = DictionaryLookup::softMaskGroup(*state);
               return group && lacksResources(group->dictionary());
           })
        || any(u"Font"_s, [](const std::shared_ptr<QBPDFObjectDictionary> &font) {
               return DictionaryLookup::name(font, u"Subtype"_s) == u"Type3"_s && lacksResources(font);
           })
        || any(u"Pattern"_s, [](const std::shared_ptr<QBPDFObjectDictionary> &pattern) {
               return DictionaryLookup::integer(pattern, u"PatternType"_s).value_or(1) == 1 && lacksResources(pattern);
           });
}

} // namespace

bool UndrawnImageDrop::drop(const std::shared_ptr<QBPDFObjectStream> &image)
{
    const auto resources = PageContentWriter(m_page).pageResources();
    const auto xObjects = resources ? resources->dictionaryFor(kXObject) : nullptr;
    if (!image || !isImage(*image) || !xObjects)
        return false;
    const QStringList names = namesOf(xObjects, image);
    if (names.isEmpty() || drawn(names) || drawsUnreadWithPageNames(*resources))
        return false;
    Dropped dropped{names, reachedFrom(image), {m_page.weak_from_this()}};
    if (!isDirectDictionary(resources) || !isDirectDictionary(xObjects)) {
        if (!giveOwnResources(dropped, resources, xObjects))
            return false;
    } else {
        const std::optional<Pages> sharing = pagesSharing(resources, xObjects, names);
        if (!sharing)
            return false;
        for (const auto &page : *sharing)
            dropped.pages.append(page);
    }
    remove(dropped);
    registerStep(dropped, true);
    return true;
}

std::shared_ptr<QBPDFObjectDictionary> UndrawnImageDrop::xObjects() const
{
    const auto resources = PageContentWriter(m_page).pageResources();
    return resources ? resources->dictionaryFor(kXObject) : nullptr;
}

QStringList UndrawnImageDrop::namesOf(const std::shared_ptr<QBPDFObjectDictionary> &xObjects,
                                      const std::shared_ptr<QBPDFObjectStream> &image) const
{
    QStringList names;
    const QBPDFDictionaryMap entries = xObjects->dictionaryValue();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        if (sameObject(it.value(), image))
            names.append(it.key());
    return names;
}

bool UndrawnImageDrop::drawn(const QStringList &names) const
{
    const auto structure = m_page.streamStructure();
    if (!structure || structure->isUnusable())
        return true;
    // A name drawn inside a form is one of the form's resources: any use of the same name keeps
    // the entry, whichever resources it comes from.
    std::vector<QBPDFStreamStructure *> pending{structure.get()};
    while (!pending.empty()) {
        const std::shared_ptr<QBPDFStreamList> list = pending.back()->elements();
        pending.pop_back();
        for (const Node *node = list ? list->head().get() : nullptr; node; node = node->nextNode()) {
            const QBPDFStreamElement &element = node->element();
            if (invokesAny(element, names))
                return true;
            if (QBPDFStreamStructure *child = element.childStructureIf())
                pending.push_back(child);
        }
    }
    return false;
}

std::optional<UndrawnImageDrop::Pages> UndrawnImageDrop::pagesSharing(const std::shared_ptr<QBPDFObjectDictionary> &resources,
                                                                       const std::shared_ptr<QBPDFObjectDictionary> &xObjects,
                                                                       const QStringList &names) const
{
    const auto document = m_page.pageDocument();
    const auto dictionary = m_page.pageDictionary();
    if (!document || !dictionary)
        return std::nullopt;
    if (isDirectDictionary(dictionary->dictionaryValue().value(kResources)))
        return Pages();
    // Another page drawing from the same resources counts as drawing the image unless its
    // content is read already and shows otherwise: no page is read for this.
    Pages sharing;
    for (const auto &page : PageHost::installed().pagesOf(*document)) {
        if (!page || page.get() == &m_page)
            continue;
        const auto theirs = PageContentWriter(*page).pageResources();
        if (!theirs || (theirs != resources && theirs->dictionaryFor(kXObject) != xObjects))
            continue;
        if (!page->hasStreamStructure() || UndrawnImageDrop(*page).drawn(names))
            return std::nullopt;
        sharing.append(page);
    }
    return sharing;
}

bool UndrawnImageDrop::giveOwnResources(Dropped &dropped, const std::shared_ptr<QBPDFObjectDictionary> &resources,
                                        const std::shared_ptr<QBPDFObjectDictionary> &xObjects) const
{
    const auto dictionary = m_page.pageDictionary();
    if (!dictionary)
        return false;
    dropped.formerResources = dictionary->dictionaryValue().value(kResources);
    dropped.ownResources = directCopy(*resources);
    dropped.ownResources->setObject(kXObject, directCopy(*xObjects));
    // A full save leaves out the dictionaries nothing reaches any more; undo puts them back.
    for (const auto &shared : {std::static_pointer_cast<QBPDFObject>(resources), std::static_pointer_cast<QBPDFObject>(xObjects)})
        if (shared->objectNumber() != 0)
            dropped.objects.append({shared, shared->objectNumber(), shared->generation()});
    return true;
}

QList<UndrawnImageDrop::Kept> UndrawnImageDrop::reachedFrom(const std::shared_ptr<QBPDFObjectStream> &image)
{
    QList<Kept> kept{{image, image->objectNumber(), image->generation()}};
    QSet<quint32> seen{image->objectNumber()};
    QBPDFArrayList pending{image};
    while (!pending.isEmpty() && kept.size() < kMostKeptObjects) {
        for (const QBPDFObjectPtr &value : valuesOf(pending.takeLast())) {
            if (!value)
                continue;
            if (value->objectType() != QBPDFObjectTypeReference) {
                pending.append(value);
                continue;
            }
            const QBPDFObjectPtr target = value->resolvedObject();
            if (!target || target == value || seen.contains(value->objectNumber()))
                continue;
            seen.insert(value->objectNumber());
            kept.append({target, value->objectNumber(), value->generation()});
            pending.append(target);
        }
    }
    return kept;
}

bool UndrawnImageDrop::holds(const QBPDFObjectPtr &value, const Kept &kept)
{
    if (!value || !kept.number)
        return value && value == kept.object;
    return value->objectNumber() == kept.number && value->generation() == kept.generation;
}

void UndrawnImageDrop::remove(const Dropped &dropped)
{
    if (dropped.ownResources)
        if (const auto dictionary = m_page.pageDictionary())
            dictionary->setObject(kResources, dropped.ownResources);
    const Kept &image = dropped.objects.first();
    for (const auto &weakPage : dropped.pages) {
        const auto page = weakPage.lock();
        const auto xObjects = page ? UndrawnImageDrop(*page).xObjects() : nullptr;
        if (!xObjects)
            continue;
        for (const QString &name : dropped.names)
            if (holds(xObjects->dictionaryValue().value(name), image))
                xObjects->setObject(name, nullptr);
    }
    if (const auto document = m_page.pageDocument())
        PageHost::installed().updateDocDataLater(*document);
}

void UndrawnImageDrop::restore(const Dropped &dropped)
{
    const auto document = m_page.pageDocument();
    if (!document)
        return;
    PageHost &host = PageHost::installed();
    const auto holder = host.holder(document);
    // A full save leaves out what nothing reached; the document then reads the saved file, so
    // the objects go back under their numbers, which the document never hands out again.
    for (const Kept &each : dropped.objects) {
        const QBPDFObjectPtr current = each.number ? holder->objectWithNumber(each.number, each.generation, true) : nullptr;
        if (each.number && (!current || current->objectType() == QBPDFObjectTypeNull))
            holder->setObject(each.object, each.number, each.generation);
    }
    if (dropped.ownResources)
        restoreFormerResources(dropped, holder);
    else
        putNamesBack(dropped, holder);
    host.updateDocDataLater(*document);
}

void UndrawnImageDrop::restoreFormerResources(const Dropped &dropped,
                                              const std::shared_ptr<IndirectObjectHolder> &holder)
{
    const auto dictionary = m_page.pageDictionary();
    if (!dictionary)
        return;
    const QBPDFObjectPtr &former = dropped.formerResources;
    // A fresh reference: the old one may have been read for the bytes a save replaced.
    const bool reference = former && former->objectType() == QBPDFObjectTypeReference;
    dictionary->setObject(kResources, reference ? QBPDFMakeReferenceWithID(holder, former->objectNumber(), former->generation())
                                                : former);
}

void UndrawnImageDrop::putNamesBack(const Dropped &dropped, const std::shared_ptr<IndirectObjectHolder> &holder)
{
    // A save writes inherited resources into each page: every page that drew from them gets
    // the entry back.
    const Kept &image = dropped.objects.first();
    for (const auto &weakPage : dropped.pages) {
        const auto page = weakPage.lock();
        const auto resources = page ? PageContentWriter(*page).pageResources() : nullptr;
        if (!resources)
            continue;
        auto xObjects = resources->dictionaryFor(kXObject);
        if (!xObjects) {
            xObjects = QBPDFMakeDictionary({});
            resources->setObject(kXObject, xObjects);
        }
        for (const QString &name : dropped.names)
            xObjects->setObject(name, image.number ? QBPDFMakeReferenceWithID(holder, image.number, image.generation)
                                                   : image.object);
    }
}

void UndrawnImageDrop::registerStep(const Dropped &dropped, bool restoring)
{
    m_page.undoManager().registerUndo([dropped, restoring] {
        if (const auto page = dropped.pages.first().lock()) {
            UndrawnImageDrop again(*page);
            if (restoring)
                again.restore(dropped);
            else
                again.remove(dropped);
            again.registerStep(dropped, !restoring);
        }
    });
}

} // namespace qbpdf
