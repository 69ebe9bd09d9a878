/*
 * Makes a drawn page into an annotation's appearance and adds annotations to pages. Adding
 * registers the annotation's dictionary with the page's document, lists it in the page's "Annots"
 * and, where the page has already read its annotations, adds it to those too, so that both lists
 * agree.
 */
#include <QBPDFKit/annotations/AnnotationPlacement.h>
#include "document/QBPDFDocumentDetail.h"

#include "annotations/DrawingLift.h"
#include "annotations/ObjectRegistrar.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "page/QBPDFPagePrivate.h"

using namespace Qt::StringLiterals;

namespace qbpdf {

std::shared_ptr<QBPDFObjectDictionary> appearanceFromDrawing(const QBPDFAnnotation &annotation,
                                                            const std::shared_ptr<QBPDFDocument> &drawing)
{
    const QRectF box = annotation.rect();
    const auto lift = DrawingLift::liftFirstPage(drawing, box.topLeft());
    // Without a lifted first page there is no appearance, and the caller gets null.
    if (!lift)
        return nullptr;
    return QBPDFMakeDictionary({{u"N"_s, QBPDFMakeReference(makePlacedFormXObject(*lift, box))}});
}

void addAnnotationToPage(const std::shared_ptr<QBPDFAnnotation> &annotation, const std::shared_ptr<QBPDFPage> &page)
{
    const auto document = page->document();
    const auto dictionary = annotation->annotDict();
    // "AP" and "P" are set before the registrar runs, so that the dictionary it registers already
    // has them.
    if (const auto held = annotation->appearance())
        dictionary->setObject(u"AP"_s, held);
    dictionary->setObject(u"P"_s, QBPDFMakeReference(page->pageDictionary()));
    ObjectRegistrar registrar(document);
    const QBPDFObjectPtr reference = registrar.referenceTo(dictionary, 0);
    const auto annots = page->pageDictionary()->arrayFor(u"Annots"_s);
    // A page without "Annots" starts from an empty list; otherwise the present entries keep their
    // order and the new one comes last.
    QBPDFArrayList entries = annots ? annots->arrayValue() : QBPDFArrayList();
    entries.append(reference);
    page->pageDictionary()->setObject(u"Annots"_s, QBPDFMakeArrayWithDocument(entries, qbpdf::objectHolder(document)));
    // The annotation now holds the object its reference resolves to, so later edits reach the
    // dictionary that the page lists.
    annotation->setAnnotDict(std::static_pointer_cast<QBPDFObjectDictionary>(reference->resolvedObject()));
    // The save writes a page's Annots from the annotations it read, when it read them.
    if (page->processedAnnotations())
        qbpdf::QBPDFPagePrivate::get(*page).appendAnnotation(annotation);
}

}
