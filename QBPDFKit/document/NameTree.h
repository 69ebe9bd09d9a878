#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QList>
#include <QMap>
#include <QString>
#include <utility>

namespace qbpdf {

// Reads a name tree (root node: a dictionary or a reference to one) into flat tables. Limits
// are not read. A node with /Kids has its own /Names read after them: that is where pairs added
// to a tree's root go. Every value comes back as a reference (a direct value wrapped in one). Keys
// that are not strings are skipped with their values, and a key without value ends its leaf.
// The walk enters no node twice and no node deeper than kMaxNestingDepth, so looping or
// absurdly deep /Kids end the reading with what was read. Calling thread.
class NameTree
{
public:
    using Entry = std::pair<QString, QBPDFObjectPtr>;

    // Every leaf's pairs in tree order.
    static QList<Entry> entries(const QBPDFObjectPtr &root);
    // Name → value; where a name occurs in two leaves, the one first in tree order wins.
    static QMap<QString, QBPDFObjectPtr> map(const QBPDFObjectPtr &root);
};

} // namespace qbpdf
