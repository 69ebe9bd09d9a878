#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

class QBPDFObjectDictionary;

namespace qbpdf {

// What a page dictionary takes from its page tree: the media box, crop box, rotation and
// resources that an ancestor gives it. A page that leaves its tree (a rewrite that flattens
// the tree, a page moved into another document) carries them itself.
class InheritedPageEntries
{
public:
    // The inheritable entries the page gets from its ancestors and lacks itself, ready to be
    // stored in it: a reference for an indirect value, a copy of a direct one.
    static QBPDFDictionaryMap of(const QBPDFObjectDictionary &page);
};

} // namespace qbpdf
