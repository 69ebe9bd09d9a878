#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <map>
#include <tuple>

class QBPDFDocMarks;

namespace qbpdf {
// Walks over everything below an object, on the caller's thread. They take the locks of the
// objects they read and must not run while another thread edits the same objects.
class ObjectGraph
{
public:
    // Per (document, generation, number): the duplicate made, or in progress while its own
    // duplicate is being built.
    struct Duplicate
    {
        QBPDFObjectPtr object;
        bool inProgress = false;
    };
    using Duplicates = std::map<std::tuple<const void *, quint32, quint32>, Duplicate>;

    // A deep copy of the object and of everything below it, detached from any document: the
    // copy first, then every other duplicate made. Nothing (logged) when it fails, as for every
    // cycle through indirect objects. Never throws.
    static QBPDFArrayList duplicateSubtreeFor(const QBPDFObjectPtr &object);
    // The same with a map the caller keeps across calls; throws FolvexParseFailure on a cycle.
    static QBPDFArrayList duplicateSubtreeFor(const QBPDFObjectPtr &object, Duplicates &duplicates);

    // Marks 1 every numbered object of a document reached from `object` through references
    // that has no mark yet; values flagged no-mark are not entered. Iterative: any depth.
    static void markSubobjects(const QBPDFObjectPtr &object, QBPDFDocMarks &marks);
};
} // namespace qbpdf
