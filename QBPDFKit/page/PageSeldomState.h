#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

class QBPDFDocument;
class QBPDFImprint;
class QBPDFMeasurements;
class QBPDFOutline;

namespace qbpdf {

class UndoManager;

// A page dictionary a page had before, kept so that references to it still find the page.
struct PageReference
{
    std::weak_ptr<QBPDFDocument> document;
    quint32 objectNumber = 0;
    quint32 generation = 0;
};

// What a page holds that most pages never need: its identifier, the dictionaries it had before,
// its annotations and stored page objects, its outline bookkeeping and its undo manager. Made on
// first use, so that the many pages of a large document opened to be counted stay small.
struct PageSeldomState
{
    std::once_flag uuidMade;
    QString uuid;
    QList<PageReference> previousPageReferences;

    // Guards the first gathering of annotations, the page's objects and the measurements.
    std::mutex imprintsLock;
    bool processedAnnotations = false;
    bool jsOpenPageActionWasPerformed = false;
    // The page's objects in drawing order: stored page objects and annotations (imprintType 1
    // and 2) in one list.
    QList<std::shared_ptr<QBPDFImprint>> imprints;
    QStringList imprintFormNames;
    std::optional<std::shared_ptr<QBPDFMeasurements>> measurements;
    QList<std::shared_ptr<QBPDFOutline>> savedPointingOutlines;
    QList<std::shared_ptr<QBPDFOutline>> deletedTOCEntries;
    std::shared_ptr<qbpdf::UndoManager> undoManager;
    // The manager edits go to instead of the page's own while it lives.
    std::weak_ptr<qbpdf::UndoManager> givenUndoManager;
};

} // namespace qbpdf
