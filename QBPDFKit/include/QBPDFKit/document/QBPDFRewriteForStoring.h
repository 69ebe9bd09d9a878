#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QByteArray>
#include <functional>

class QBPDFDocument;

// QBPDFDocument::dataRepresentationForStoring with the bytes joined later: the rewrite is made
// now, on the document's thread, and its bytes are joined when the answer is called, on any
// thread (the one that stores them), any number of times, whatever the document does
// meanwhile; its parts are the rewrite's own copies and views into bytes nothing changes. The
// document's thread then neither joins nor touches the memory of the whole output. No function
// when nothing could be written.
QBPDFKIT_EXPORT std::function<QByteArray()> QBPDFRewriteForStoring(QBPDFDocument &document);
