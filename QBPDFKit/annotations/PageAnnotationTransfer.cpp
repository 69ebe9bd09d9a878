/*
 * Moves annotations over to the copies that a translation table holds for their dictionaries, and
 * installs this along with two thin wrappers that give other code an annotation's dictionary and
 * its takeTurnedRecord.
 */
#include "page/PageAnnotations.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

namespace qbpdf {

namespace {

std::shared_ptr<QBPDFObjectDictionary> translated(const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                                                  const ObjectTranslation::Table &table)
{
    // A direct dictionary has number 0 and is not looked up; null tells the caller that there is
    // no copy.
    const QBPDFObjectPtr copy = dictionary && dictionary->objectNumber() != 0 ? table.translation(dictionary) : nullptr;
    return copy ? copy->asDictionary() : nullptr;
}

} // namespace

void repointPageAnnotations(const QList<std::shared_ptr<QBPDFAnnotation>> &annotations,
                            const ObjectTranslation::Table &table)
{
    for (const auto &annotation : annotations) {
        if (const auto old = translated(annotation->oldDict(), table))
            annotation->setOldDict(old);
        // With a copy, setAnnotDict takes it on and rereads rectangle and actions. Without one the
        // dictionary stays, and the references inside it are fixed in place.
        const auto dictionary = annotation->annotDict();
        if (const auto copy = translated(dictionary, table))
            annotation->setAnnotDict(copy);
        else if (dictionary)
            ObjectTranslation::fixReferences(dictionary, table);
    }
}

std::shared_ptr<QBPDFObjectDictionary> annotationRecord(const QBPDFAnnotation &annotation)
{
    return annotation.annotDict();
}

void takeTurnedRecord(QBPDFAnnotation &annotation)
{
    annotation.takeTurnedRecord();
}

} // namespace qbpdf

namespace {
[[maybe_unused]] const bool g_installed = [] {
    auto &functions = qbpdf::Installed<qbpdf::PageAnnotationFunctions>::toInstall();
    functions.repointPageAnnotations = &qbpdf::repointPageAnnotations;
    functions.annotationRecord = &qbpdf::annotationRecord;
    functions.takeTurnedRecord = &qbpdf::takeTurnedRecord;
    return true;
}();
}
