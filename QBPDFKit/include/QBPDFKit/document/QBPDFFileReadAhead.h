#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <functional>

class QBPDFDocument;

// The work a full rewrite can have done ahead, for a thread of the caller's choosing while the
// document stays in use: it reads the rest of the document's file into memory, a part at a
// time (a reader of the document waits for one part at most), parses the pages' dictionaries
// and scans the objects not read yet that the rewrite copies through, for the document's next
// save to take while its bytes are still those. The rewrite then does none of it on the
// document's thread. The work holds the bytes and the page dictionaries, not the document,
// which it leaves alone once gone, and leaves a file changed meanwhile to the reads that meet
// it. Made on the document's thread.
QBPDFKIT_EXPORT std::function<void()> QBPDFFileReadAhead(QBPDFDocument &document);
