#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

namespace qbpdf {

class IndirectObjectHolder;

// Makes objects built in memory (new file specifications, their streams, new portfolio
// folders) indirect objects of a document, so that references to them and their "Parent"
// links can be written. Calling thread.
class NewObjectStorage
{
public:
    // `object` itself when it already has a number; else a copy of it stored in `holder` under
    // a new number, which is what the document holds from then on.
    static QBPDFObjectPtr stored(const std::shared_ptr<IndirectObjectHolder> &holder, const QBPDFObjectPtr &object);
    // Replaces every stream standing directly in `dictionary` by a reference to it, stored (a
    // stream cannot be a direct object in a file).
    static void storeDirectStreams(const std::shared_ptr<IndirectObjectHolder> &holder,
                                   const std::shared_ptr<QBPDFObjectDictionary> &dictionary);
};

}
