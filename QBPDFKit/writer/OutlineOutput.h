#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QSet>

class QBPDFOutline;

namespace qbpdf {

// Writes the document's outline afresh from its item tree, puts name-tree leaves in key order
// and links a portfolio's folders to their parents. Every item becomes a new numbered dictionary of the document. One save, one thread.
class OutlineOutput
{
public:
    explicit OutlineOutput(std::shared_ptr<QBPDFDocument> document) : m_document(std::move(document)) {}

    // The Outlines dictionary for the document's outline root: `outlines` emptied (keeping its
    // number) or, without one, a new dictionary, with the items below it; none when there is
    // neither an old Outlines dictionary nor an item.
    std::shared_ptr<QBPDFObjectDictionary> writeOutline(const std::shared_ptr<QBPDFObjectDictionary> &outlines);
    // Writes the children of `item` below the dictionary `parent` stands for.
    void processOutlineChildren(const std::shared_ptr<QBPDFOutline> &item, const std::shared_ptr<QBPDFObjectDictionary> &parent,
                                int depth = 0);
    // Sorts the node's "Names" array (key, value, key, value …) by key, a later value of one key
    // winning; an array holding anything but strings and references stays as it is.
    static void sortNamesDictionary(const std::shared_ptr<QBPDFObjectDictionary> &node);
    // Gives every folder below `folder` (its "Child", and each folder after that through "Next",
    // at every depth) "Parent" = the folder it was reached from. A folder reached twice keeps
    // its first link; a folder that is no object of its own gives its children none.
    static void rebuildParentReferencesForFolder(const std::shared_ptr<QBPDFObjectDictionary> &folder);

private:
    std::shared_ptr<QBPDFObjectDictionary> newDictionary();
    void fillItem(const std::shared_ptr<QBPDFOutline> &item, const std::shared_ptr<QBPDFObjectDictionary> &dictionary);

    std::shared_ptr<QBPDFDocument> m_document;
    QSet<const QBPDFOutline *> m_visited;
};

}
