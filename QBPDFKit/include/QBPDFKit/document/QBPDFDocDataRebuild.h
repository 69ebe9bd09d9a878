#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>
#include <QBPDFKit/support/QBPDFKitExport.h>

#include <functional>
#include <optional>

class QBPDFDocument;

// The rebuild of the document's bytes that QBPDFDocument::updateDocDataForReadersLater left,
// made ahead of its readers so that the thread that left it is held only by the objects it holds
// in memory: they are serialised at once, and `join`, on any thread, puts them together with
// copies of the objects never read into the new bytes. The rest tells whether those are still
// the document's when they are ready.
struct QBPDFDocDataRebuild
{
    std::function<QBPDFSharedBytes()> join;
    quint64 changes = 0;
    quint64 marks = 0;
    int rewrites = 0;
};

// None when no rebuild is pending on this thread, or for an encrypted document not yet
// decrypted (it rebuilds when read, as before). The document's thread.
QBPDFKIT_EXPORT std::optional<QBPDFDocDataRebuild> QBPDFRebuildDocDataAhead(QBPDFDocument &document);
// Takes `bytes`, joined by `rebuild`, as the document's, as updateDocDataIfOutdated would have
// made them; false, nothing done, when the document changed, was rebuilt or saved since. The
// document's thread.
QBPDFKIT_EXPORT bool QBPDFAdoptRebuiltDocData(QBPDFDocument &document, const QBPDFDocDataRebuild &rebuild,
                                              const QBPDFSharedBytes &bytes);
// updateDocDataIfOutdated for a reader that can read the bytes as they are while a rebuild made
// ahead that holds every change so far is on its way (the caller of the rebuild draws its pages
// again once it is taken); after any later change the reader rebuilds at once.
QBPDFKIT_EXPORT void QBPDFUpdateDocDataUnlessRebuildingAhead(QBPDFDocument &document);
