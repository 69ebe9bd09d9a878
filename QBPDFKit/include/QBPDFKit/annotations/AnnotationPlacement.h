#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <memory>

class QBPDFAnnotation;
class QBPDFPage;

namespace qbpdf {

// The appearance dictionary << /N form >> of a form XObject that holds page 1 of `drawing`
// (the application's drawing of the annotation) placed at the annotation's rectangle, its
// resources copied; for the kinds whose appearance the engine does not make itself (shapes,
// lines, ink, polygons), to be handed to setAppearance. None when the drawing has no page.
QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectDictionary> appearanceFromDrawing(const QBPDFAnnotation &annotation,
                                                                            const std::shared_ptr<QBPDFDocument> &drawing);

// Appends the annotation to the page's "Annots" and stores it in the page's document: a held
// appearance (setAppearance) becomes its "AP", and its dictionary and every object made in
// memory below it (generated appearances, copied resources) get numbers of the document. The
// annotation is re-read from the stored dictionary. Main thread.
QBPDFKIT_EXPORT void addAnnotationToPage(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                         const std::shared_ptr<QBPDFPage> &page);

}
