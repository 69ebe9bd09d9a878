#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <functional>

class QBPDFDocument;

// The work that reads the rest of the document's file into memory, for a thread of the caller's
// choosing: a full rewrite reads the file whole, and read ahead so it does not read it on the
// document's thread. The work holds the bytes, not the document, reads a part at a time (a
// reader of the document waits for one part at most) and leaves a file changed meanwhile to
// the reads that meet it. No function when nothing is left to read (a document held in
// memory, or a file read whole).
QBPDFKIT_EXPORT std::function<void()> QBPDFFileReadAhead(const QBPDFDocument &document);
