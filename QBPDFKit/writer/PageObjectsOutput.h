#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

class QBPDFPage;

namespace qbpdf {

class ObjectCollection;

// What the page output of a save hands to the step that stores the application's page objects
// of one page, before the page dictionary is written.
struct PageOutputContext
{
    std::shared_ptr<QBPDFDocument> document;
    std::shared_ptr<QBPDFPage> page;
    // The entries of the page dictionary being written ("Contents", "Resources" and the rest,
    // inherited attributes already in place); changed in place.
    QBPDFDictionaryMap &entries;
    // Numbers new objects in the document (`numbered(value)` answers what to store).
    ObjectCollection &objects;
};

// Stores the page's application page objects in `context` (their content streams appended to
// "Contents", their forms to the resources). Called once per page by every full save.
void writePageObjects(PageOutputContext &context);

}
