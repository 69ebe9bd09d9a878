/*
 * Drives a FlattenedCopy page by page: a cancel returns before anything is written, while a failed
 * page goes on to write, which refuses and fills the error.
 */
#include "model/export/DocumentFlattener.h"

#include "model/export/FlattenedCopy.h"

namespace DocumentFlattener {

bool flattenToURL(RZPDFDocument &document, const QString &path, const Progress &progress, DocumentAlert *error)
{
    FlattenedCopy flat(document);
    while (flat.isValid() && !flat.atEnd()) {
        if (!flat.flattenNextPage())
            break;
        if (progress && !progress(flat.pagesDone()))
            return false;
    }
    return flat.write(path, error);
}

} // namespace DocumentFlattener
