#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QSet>

class QBPDFAnnotation;
class QBPDFPage;

namespace qbpdf {

class ObjectCollection;

// Writes a page's annotation objects: each one's dictionary numbered in the document (new
// annotations get a number, and the annotation object is bound to the numbered dictionary), its
// pop-up linked both ways, a new one's "P" pointing at the page, and the page's "Annots" rebuilt in
// the order of the page's annotation objects (a pop-up the page does not list goes directly before
// its parent). One save, one thread.
class AnnotationOutput
{
public:
    AnnotationOutput(std::shared_ptr<QBPDFDocument> document, ObjectCollection &objects)
        : m_document(std::move(document)), m_objects(objects) {}

    // Sets or removes "Annots" of `entries`, the page dictionary being written for `page`.
    void writeAnnotations(const std::shared_ptr<QBPDFPage> &page, QBPDFDictionaryMap &entries);

private:
    // The annotation's dictionary as a numbered dictionary of the document, the annotation
    // bound to it.
    std::shared_ptr<QBPDFObjectDictionary> numberedDictionary(const std::shared_ptr<QBPDFAnnotation> &annotation);
    // The same, its "P" naming `page` when it is new or named another page.
    std::shared_ptr<QBPDFObjectDictionary> writtenOnPage(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                                         const std::shared_ptr<QBPDFPage> &page);
    // Appends the pop-up's written dictionary to `annots`, once per save.
    void appendPopup(const std::shared_ptr<QBPDFAnnotation> &popup, const std::shared_ptr<QBPDFPage> &page,
                     QBPDFArrayList &annots);
    // Links the annotation's pop-up and its written `dictionary` both ways.
    void linkPopup(const std::shared_ptr<QBPDFAnnotation> &annotation,
                   const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page);

    std::shared_ptr<QBPDFDocument> m_document;
    ObjectCollection &m_objects;
    // Pop-ups already written (by number), so one shared pop-up is listed once.
    QSet<quint32> m_writtenPopups;
};

}
