/*
 * Rebuilds a page's annotation array from its annotation objects and brings each one's dictionary
 * into the document on the way. Before a reference to an annotation is made, its dictionary gets a
 * number and, where needed, a "P" entry. Pop-ups reach the array either at their own place in the
 * page's list or, when unlisted, through their parent. The set of written pop-ups lasts as long as
 * the object, so it carries over from one page to the next.
 */
#include "writer/AnnotationOutput.h"

#include "writer/ObjectCollection.h"
#include "writer/StoreAdoption.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/annotations/QBPDFAnnotationPopup.h>
#include <QBPDFKit/annotations/QBPDFAnnotationType.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

namespace qbpdf {

std::shared_ptr<QBPDFObjectDictionary> AnnotationOutput::numberedDictionary(const std::shared_ptr<QBPDFAnnotation> &annotation)
{
    const auto dictionary = annotation->annotDict();
    if (!dictionary)
        return nullptr;
    // A number counts only within its own document, so a dictionary numbered elsewhere takes the
    // path below, like one without a number.
    if (dictionary->objectNumber() != 0 && dictionary->document() == m_document) {
        adoptIntoStore(m_document, dictionary);
        return dictionary;
    }
    const QBPDFObjectPtr reference = m_objects.numbered(QBPDFMakeReference(dictionary));
    const auto written = reference ? reference->resolvedDictionary() : nullptr;
    // Later calls for this annotation then start from the numbered dictionary, not from the one it
    // replaces.
    if (written)
        annotation->setAnnotDict(written);
    return written;
}

std::shared_ptr<QBPDFObjectDictionary> AnnotationOutput::writtenOnPage(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                                      const std::shared_ptr<QBPDFPage> &page)
{
    // Must be read before numberedDictionary, which binds the numbered dictionary and would make a
    // new annotation look old.
    const bool isNew = !annotation->annotDict() || annotation->annotDict()->objectNumber() == 0;
    const auto dictionary = numberedDictionary(annotation);
    // "P" names the page the annotation is written on; an old one without it stays so.
    const auto writtenOn = dictionary ? dictionary->dictionaryFor(u"P"_s) : nullptr;
    if (dictionary && (isNew || (writtenOn && writtenOn != page->pageDictionary())))
        dictionary->setObject(u"P"_s, QBPDFMakeReference(page->pageDictionary()));
    return dictionary;
}

void AnnotationOutput::writeAnnotations(const std::shared_ptr<QBPDFPage> &page, QBPDFDictionaryMap &entries)
{
    const QList<std::shared_ptr<QBPDFAnnotation>> annotations = page->annotationImprints();
    // A pop-up the page lists keeps its place there, so a file's order survives a save; one
    // whose parent is not on the page is not written.
    QSet<const QBPDFAnnotation *> listedPopups, parentedPopups;
    // A pop-up may stand before its parent in the list, so both sets must be complete before the
    // first reference is appended.
    for (const auto &annotation : annotations) {
        if (!annotation)
            continue;
        if (annotation->annotationType() == QBPDFAnnotationTypePopup)
            listedPopups.insert(annotation.get());
        else if (const auto popup = annotation->popup())
            parentedPopups.insert(popup.get());
    }
    QBPDFArrayList annots;
    for (const auto &annotation : annotations) {
        if (!annotation)
            continue;
        if (annotation->annotationType() == QBPDFAnnotationTypePopup) {
            // A list of pop-up, note keeps that order; a list of the note alone, with the same
            // pop-up attached, also gives pop-up, note.
            if (parentedPopups.contains(annotation.get()))
                appendPopup(annotation, page, annots);
            continue;
        }
        const auto dictionary = writtenOnPage(annotation, page);
        if (!dictionary)
            continue;
        if (const auto popup = annotation->popup()) {
            // A pop-up new to the page goes directly before its parent.
            if (!listedPopups.contains(popup.get()))
                appendPopup(popup, page, annots);
            // Listed pop-ups are linked here too, although their reference is appended at their
            // own turn.
            linkPopup(annotation, dictionary, page);
        }
        annots.append(QBPDFMakeReference(dictionary));
        annotation->setOldDict(nullptr);
    }
    // With nothing to list, an array already in the entries must go, or it would keep naming the
    // old annotations.
    if (annots.isEmpty())
        entries.remove(u"Annots"_s);
    else
        entries.insert(u"Annots"_s, QBPDFMakeArray(annots));
}

void AnnotationOutput::appendPopup(const std::shared_ptr<QBPDFAnnotation> &popup, const std::shared_ptr<QBPDFPage> &page,
                                   QBPDFArrayList &annots)
{
    const auto dictionary = writtenOnPage(popup, page);
    // Checked by object number, so two pop-up objects bound to one dictionary count as one.
    if (!dictionary || m_writtenPopups.contains(dictionary->objectNumber()))
        return;
    m_writtenPopups.insert(dictionary->objectNumber());
    annots.append(QBPDFMakeReference(dictionary));
}

void AnnotationOutput::linkPopup(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                 const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                                 const std::shared_ptr<QBPDFPage> &page)
{
    const auto popup = annotation->popup();
    const auto popupDictionary = writtenOnPage(popup, page);
    if (!popupDictionary)
        return;
    // Links that already resolve to the right dictionary are left untouched.
    if (popupDictionary->dictionaryFor(u"Parent"_s) != dictionary)
        popupDictionary->setObject(u"Parent"_s, QBPDFMakeReference(dictionary));
    if (dictionary->dictionaryFor(u"Popup"_s) != popupDictionary)
        dictionary->setObject(u"Popup"_s, QBPDFMakeReference(popupDictionary));
    popup->setParent(annotation);
}

}
