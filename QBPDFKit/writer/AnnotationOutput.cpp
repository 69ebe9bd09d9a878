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
    if (dictionary->objectNumber() != 0 && dictionary->document() == m_document) {
        adoptIntoStore(m_document, dictionary);
        return dictionary;
    }
    const QBPDFObjectPtr reference = m_objects.numbered(QBPDFMakeReference(dictionary));
    const auto written = reference ? reference->resolvedDictionary() : nullptr;
    if (written)
        annotation->setAnnotDict(written);
    return written;
}

std::shared_ptr<QBPDFObjectDictionary> AnnotationOutput::writtenOnPage(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                                      const std::shared_ptr<QBPDFPage> &page)
{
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
    QBPDFArrayList annots;
    for (const auto &annotation : page->annotationImprints()) {
        // Pop-ups are written beside their parents.
        if (!annotation || annotation->annotationType() == QBPDFAnnotationTypePopup)
            continue;
        const auto dictionary = writtenOnPage(annotation, page);
        if (!dictionary)
            continue;
        if (const auto popup = annotation->popup()) {
            if (const auto popupDictionary = writtenOnPage(popup, page)) {
                if (!m_writtenPopups.contains(popupDictionary->objectNumber())) {
                    m_writtenPopups.insert(popupDictionary->objectNumber());
                    annots.append(QBPDFMakeReference(popupDictionary));
                }
                if (popupDictionary->dictionaryFor(u"Parent"_s) != dictionary)
                    popupDictionary->setObject(u"Parent"_s, QBPDFMakeReference(dictionary));
                if (dictionary->dictionaryFor(u"Popup"_s) != popupDictionary)
                    dictionary->setObject(u"Popup"_s, QBPDFMakeReference(popupDictionary));
                popup->setParent(annotation);
            }
        }
        annots.append(QBPDFMakeReference(dictionary));
        annotation->setOldDict(nullptr);
    }
    if (annots.isEmpty())
        entries.remove(u"Annots"_s);
    else
        entries.insert(u"Annots"_s, QBPDFMakeArray(annots));
}

}
