#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

namespace qbpdf {

// Parses the dictionaries many references point at, entries included, on a few threads at once,
// ahead of a serial pass that then finds them parsed. It is the parse that pass would do, so what
// it reads is the same. Nothing is done for a few references, nor while this thread holds an
// object lock: the threads resolve objects, and one could wait for that lock forever.
class ParsedAhead
{
public:
    // The references are one document's; what the parses log goes to its diagnostics.
    static void dictionaries(const QBPDFArrayList &references);
};

}
