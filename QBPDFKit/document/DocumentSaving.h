#pragma once

#include "support/Installed.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QBPDFDocument;

namespace qbpdf {

// The document's save entry points. The writer sits above the document and installs them when
// the library loads (writer/DocumentSave.cpp).

struct DocumentSavingFunctions
{
    // The full rewrite in memory, the document's bytes rebuilt from it; empty on failure.
    QByteArray (*saveFullRewriteToMemory)(const std::shared_ptr<QBPDFDocument> &document);
    // The full rewrite for the caller to store first, its bytes joined when the answer is called
    // (any thread); none when nothing was written. A plain document reads them only in
    // adoptStoredRewrite, and only when no object changed meanwhile; any other re-reads at once.
    std::function<QByteArray()> (*saveFullRewriteForStoring)(const std::shared_ptr<QBPDFDocument> &document);
    // The work a full rewrite of the document can have done ahead, on any thread while the document
    // is in use: its pages' dictionaries parsed and, with `scans`, the objects not read yet scanned
    // for the next rewrite to copy (see SourceScans). Made on the document's thread.
    std::function<void()> (*rewriteAhead)(QBPDFDocument &document, bool scans);
    // The document's bytes rebuilt from `stored`, the rewrite saveFullRewriteForStoring left to read;
    // false, nothing done, when there is none or an object changed since it was made.
    bool (*adoptStoredRewrite)(const std::shared_ptr<QBPDFDocument> &document, const QByteArray &stored);
    // The full rewrite saved atomically to `path`; false with `error` set, the target untouched.
    bool (*saveFullRewriteToFile)(const std::shared_ptr<QBPDFDocument> &document, const QString &path, QString *error);
    // `original` and one appended update; empty with `error` set when no update can be made.
    QByteArray (*saveIncrementalUpdateToMemory)(const std::shared_ptr<QBPDFDocument> &document,
                                                const QByteArray &original, QString *error);
    // The current bytes and an update whose pages leave out the streams of their stored page
    // objects, the pages' dictionaries changed to match; empty when no page lists any.
    QByteArray (*displayCopyData)(const std::shared_ptr<QBPDFDocument> &document);
    bool (*saveIncrementalUpdateToFile)(const std::shared_ptr<QBPDFDocument> &document, const QString &path,
                                        const QByteArray &original, QString *error);
};
inline const DocumentSavingFunctions &documentSavingFunctions()
{
    return Installed<DocumentSavingFunctions>::functions();
}

}
