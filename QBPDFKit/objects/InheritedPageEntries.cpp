#include "objects/InheritedPageEntries.h"

#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>

using namespace Qt::StringLiterals;

namespace qbpdf {

QBPDFDictionaryMap InheritedPageEntries::of(const QBPDFObjectDictionary &page)
{
    QBPDFDictionaryMap entries;
    for (const QString &key : {u"MediaBox"_s, u"CropBox"_s, u"Rotate"_s, u"Resources"_s}) {
        // Only whether the page has the entry: resolving its value would parse what it reaches.
        if (page.containsKey(key))
            continue;
        // A direct value in two containers would have two owners.
        if (const QBPDFObjectPtr value = page.objectFromAncestorsForKey(key))
            entries.insert(key, value->objectNumber() != 0 ? QBPDFMakeReference(value) : value->copy());
    }
    return entries;
}

} // namespace qbpdf
