/*
 * Turns the outline tree of a PDF catalog into a tree of QBPDFOutline items and gives its root to
 * the document. OutlineReader follows /Next in a loop and /First by recursion, and one reader
 * shares its sets of visited items and its bookmarks item over the whole walk. A top-level item
 * with the bookmarks title is not added to its parent but stored on the document, and
 * readDocumentOutline then puts it first under the root. Other code reaches these functions
 * through the DocumentOutlineFunctions table, which is filled during static initialization.
 */
#include "document/DocumentOutline.h"
#include "document/QBPDFDocumentDetail.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/navigation/QBPDFOutline.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "support/Log.h"

#include <set>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

// Real outlines are a handful of levels deep; more is a loop through /First or damage.
constexpr qint64 kMaxOutlineDepth = 64;

// /C as an opaque RGB colour; black (none) without three numbers, so a damaged colour costs
// only the colour and not the rest of the outline.
std::optional<QBPDFColor> colorOf(const QBPDFObjectPtr &value)
{
    const auto array = value ? value->resolvedArray() : nullptr;
    const QBPDFArrayList components = array ? array->arrayValue() : QBPDFArrayList();
    double rgb[3] = {0, 0, 0};
    for (qsizetype index = 0; index < 3; ++index) {
        // An array of two numbers fails here at index 2, while one of four numbers gives a colour
        // from its first three. A missing array counts as an empty one and fails at index 0.
        const auto number = index < components.size() && components[index] ? components[index]->asNumber() : std::nullopt;
        if (!number)
            return std::nullopt;
        rgb[index] = *number;
    }
    return QBPDFColor::colorWithRed(rgb[0], rgb[1], rgb[2]);
}

// One reading of an outline. Every item dictionary is read at most once, so /Next and /First
// links that lead back to an item end the walk instead of looping.
class OutlineReader
{
public:
    explicit OutlineReader(std::shared_ptr<QBPDFDocument> document) : m_document(std::move(document)) {}

    // Reads one chain of siblings into the parent, and readItem calls back here for the children.
    // Siblings cost no stack because they are looped over, so only nesting needs the limit. The
    // top level is 0, so levels 0 to 64 are read and level 65 is left out.
    void readLevel(const QBPDFObjectPtr &first, const std::shared_ptr<QBPDFOutline> &parent, bool isBookmark,
                   qint64 level)
    {
        if (level > kMaxOutlineDepth) {
            logLine(u"Outline deeper than %1 levels; the deeper items are left out"_s.arg(kMaxOutlineDepth));
            return;
        }
        for (QBPDFObjectPtr link = first; link;) {
            const QBPDFObjectPtr resolved = link->resolvedObject();
            const auto dictionary = resolved ? resolved->asDictionary() : nullptr;
            // A link that leads to no dictionary, or to an item already read, ends this level
            // only. The siblings read before it stay in the parent.
            if (!dictionary || !firstVisit(link, dictionary))
                return;
            readItem(dictionary, parent, isBookmark, level);
            link = dictionary->dictionaryValue().value(u"Next"_s);
        }
    }

private:
    // Remembers an item under two keys. The object number recognises an object even when it is
    // reached through another dictionary instance, and the address covers dictionaries without a
    // number. If item 12 names itself as /Next, the second insert of 12 fails and the level ends.
    bool firstVisit(const QBPDFObjectPtr &link, const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
    {
        const quint32 number = link->objectNumber() ? link->objectNumber() : dictionary->objectNumber();
        if (number && !m_visitedNumbers.insert(number).second)
            return false;
        return m_visitedDictionaries.insert(dictionary.get()).second;
    }

    // Builds one item together with its subtree and attaches it last. If reading the subtree
    // throws, the item never reaches its parent.
    void readItem(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFOutline> &parent,
                  bool isBookmark, qint64 level)
    {
        const QString title = QBPDFStringValueOf(resolvedEntry(dictionary, u"Title"_s));
        // The title counts only at the top level. An item with the same title deeper down is read
        // like any other.
        const bool isBookmarksItem = level == 0 && title == QBPDFOutline::bookmarksRootTitle();
        const auto item = isBookmarksItem ? bookmarksItem() : newItem(dictionary, title, isBookmark);
        item->setDocument(m_document);
        // Children of the bookmarks item are read as bookmarks. The flag is worked out anew for
        // each item, so the children of a bookmark are read as ordinary items.
        if (const QBPDFObjectPtr first = dictionary->dictionaryValue().value(u"First"_s))
            readLevel(first, item, isBookmarksItem, level + 1);
        const QBPDFObjectPtr count = resolvedEntry(dictionary, u"Count"_s);
        // A positive /Count marks an open item in PDF. A negative, zero, missing or non-integer
        // count leaves the item as it was created.
        if (count && count->asInteger().value_or(0) > 0)
            item->setExpanded(true);
        // Storing the item on the document instead of adding it to the parent lets
        // readDocumentOutline place it first, wherever the file had it.
        if (isBookmarksItem)
            m_document->setBookmarksOutlineRoot(item);
        else
            parent->addChild(item);
    }

    // A bookmark takes only its title and destination from the file. The style flags in /F and the
    // colour in /C are read for ordinary items alone, and a missing or non-integer /F counts as 0.
    std::shared_ptr<QBPDFOutline> newItem(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QString &title,
                                          bool isBookmark) const
    {
        const auto destination = QBPDFDestination::destinationWithDictionary(dictionary, m_document);
        if (isBookmark)
            return QBPDFOutline::bookmarkWithTitle(title, destination);
        const QBPDFObjectPtr flags = resolvedEntry(dictionary, u"F"_s);
        const quint32 flagBits = flags ? quint32(flags->asInteger().value_or(0)) : 0;
        return QBPDFOutline::outlineWithTitle(title, flagBits, colorOf(dictionary->object(u"C"_s)), destination);
    }

    // A second "My Bookmarks" of the same reading adds its children to the first one, so no
    // bookmark of the file is lost.
    std::shared_ptr<QBPDFOutline> bookmarksItem()
    {
        if (!m_bookmarks)
            m_bookmarks = QBPDFOutline::bookmarksRoot();
        return m_bookmarks;
    }

    static QBPDFObjectPtr resolvedEntry(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QString &key)
    {
        const QBPDFObjectPtr value = dictionary->object(key);
        return value ? value->resolvedObject() : nullptr;
    }

    std::shared_ptr<QBPDFDocument> m_document;
    // Created at the first bookmarks item and reused for later ones, so it stays null when the
    // file has none.
    std::shared_ptr<QBPDFOutline> m_bookmarks;
    std::set<quint32> m_visitedNumbers;
    // Addresses serve only as identities here and are never dereferenced.
    std::set<const void *> m_visitedDictionaries;
};

}

// The root carries no title, flags, colour or destination. It only holds the top-level items.
std::shared_ptr<QBPDFOutline> makeOutlineRoot()
{
    return QBPDFOutline::outlineWithTitle(QString(), 0, std::nullopt, nullptr);
}

// Sets a root on the document in every case that ends normally, including a catalog without
// /Outlines, which gives a root without file items. A NamedException is logged and does not reach
// the caller.
void readDocumentOutline(const std::shared_ptr<QBPDFDocument> &document)
{
    const auto root = makeOutlineRoot();
    const auto catalog = document->rootObject();
    const QBPDFObjectPtr outlines = catalog ? catalog->object(u"Outlines"_s) : nullptr;
    const auto outlinesDictionary = outlines ? outlines->resolvedDictionary() : nullptr;
    try {
        if (outlinesDictionary) {
            root->setDocument(document);
            // The reader lives for this one call, so a later reading starts with empty visited
            // sets and can read the same dictionaries again.
            OutlineReader(document).readLevel(outlinesDictionary->dictionaryValue().value(u"First"_s), root, false, 0);
        }
        // The bookmarks item of an earlier reading stays when this one found none.
        if (const auto bookmarks = document->bookmarksOutlineRoot()) {
            // This runs after the walk because the walk may have just stored a new bookmarks item
            // on the document.
            root->prependChild(bookmarks);
            bookmarks->sortChildrenByLocation();
        }
    } catch (const NamedException &exception) {
        logLine(u"Exception encountered while processing outline: %1"_s.arg(exception.reason()));
    }
    // Being outside the try block, this also runs after an exception. The root then keeps the
    // top-level items finished before it, but the bookmarks step above may have been skipped.
    qbpdf::documentDetail(*document).setOutlineRoot(root);
}

// Reads a single level with its subtrees under an existing parent, with fresh visited sets. The
// level passed in counts toward the depth limit, so starting at 60 leaves levels 60 to 64.
// Exceptions are not caught here and pass to the caller.
void readOutlineLevel(const std::shared_ptr<QBPDFDocument> &document, const QBPDFObjectPtr &first,
                      const std::shared_ptr<QBPDFOutline> &parent, bool isBookmark, qint64 level)
{
    if (document && parent)
        OutlineReader(document).readLevel(first, parent, isBookmark, level);
}

// No value means there is no bookmarks item at all, which differs from an item whose list of
// children is empty.
std::optional<QList<std::shared_ptr<QBPDFOutline>>> bookmarksUnder(const std::shared_ptr<QBPDFOutline> &bookmarksItem)
{
    if (!bookmarksItem)
        return std::nullopt;
    return bookmarksItem->children();
}

// Needs a root, whose document the new item takes over. The item is only put first in the tree
// here; this function does not call setBookmarksOutlineRoot.
std::shared_ptr<QBPDFOutline> addBookmarksItem(const std::shared_ptr<QBPDFOutline> &root)
{
    const auto item = QBPDFOutline::bookmarksRoot();
    item->setDocument(root->document());
    root->prependChild(item);
    return item;
}

}

namespace {
// The initializer runs for its side effect of filling the table. It sets only these five entries,
// and OutlinePageEntries.cpp sets others in the same table, so neither may replace the table as a
// whole.
[[maybe_unused]] const bool g_installed = [] {
    auto &functions = qbpdf::Installed<qbpdf::DocumentOutlineFunctions>::toInstall();
    functions.makeOutlineRoot = &qbpdf::makeOutlineRoot;
    functions.readDocumentOutline = &qbpdf::readDocumentOutline;
    functions.readOutlineLevel = &qbpdf::readOutlineLevel;
    functions.bookmarksUnder = &qbpdf::bookmarksUnder;
    functions.addBookmarksItem = &qbpdf::addBookmarksItem;
    return true;
}();
}
