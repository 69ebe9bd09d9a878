/*
 * Keeps a tree of outline items and bookmarks: it edits, sorts, searches, prints and copies items,
 * and moves them a level up or down. Items hold their children but no link to their parent, so
 * moves first search for the parent from a given root and then change two child lists. The child
 * list sits behind a shared pointer, which copy() hands on, so two items can show the same list
 * until setChildren gives one its own. Items must be owned by a shared_ptr, since several methods
 * call shared_from_this.
 */
#include <QBPDFKit/navigation/QBPDFOutline.h>

#include "support/NestingGuard.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/NotificationCenter.h>

#include <QCoreApplication>
#include <algorithm>
#include <limits>
#include <set>

using namespace Qt::StringLiterals;

// Every walk over the tree goes through one of these: an item is entered once, and no deeper
// than the engine's nesting limit, so an edited tree that loops still ends.
struct QBPDFOutline::Walk
{
    std::set<const QBPDFOutline *> visited;

    bool enter(const QBPDFOutline *item, int depth)
    {
        // The depth is tested before the item is marked, so one refused for its depth can still be
        // entered by a shorter path.
        return item && depth <= qbpdf::detail::kMaxNestingDepth && visited.insert(item).second;
    }
};

namespace {

// Appends a parent before its children, under the same limits as Walk. The caller can put items
// into `visited` beforehand to keep them out of the result.
void visitPreorder(const std::shared_ptr<QBPDFOutline> &item, int depth, QBPDFOutline::Children &out,
                   std::set<const QBPDFOutline *> &visited)
{
    if (!item || depth > qbpdf::detail::kMaxNestingDepth || !visited.insert(item.get()).second)
        return;
    out.append(item);
    for (const auto &child : item->children())
        visitPreorder(child, depth + 1, out, visited);
}

}

QBPDFOutlineDelegate::~QBPDFOutlineDelegate() = default;

QString QBPDFOutline::bookmarksRootTitle()
{
    return u"My Bookmarks"_s;
}

QBPDFOutline::QBPDFOutline(const QString &title, quint8 flags, const std::optional<QBPDFColor> &color,
                           const std::shared_ptr<QBPDFDestination> &destination)
    : m_flags(flags)
    , m_color(color && *color == QBPDFColor::blackColor() ? std::nullopt : color)
    , m_title(title)
    , m_destination(destination)
    , m_children(std::make_shared<Children>())
{
}

std::shared_ptr<QBPDFOutline> QBPDFOutline::outlineWithTitle(const QString &title, quint32 flags,
                                                             const std::optional<QBPDFColor> &color,
                                                             const std::shared_ptr<QBPDFDestination> &destination)
{
    // Only the low eight bits are kept: 0x102 becomes 0x02.
    return std::make_shared<QBPDFOutline>(title, quint8(flags & 0xFF), color, destination);
}

std::shared_ptr<QBPDFOutline> QBPDFOutline::bookmarkWithTitle(const QString &title,
                                                              const std::shared_ptr<QBPDFDestination> &destination)
{
    auto item = outlineWithTitle(title, 0, std::nullopt, destination);
    item->m_isBookmark = true;
    return item;
}

std::shared_ptr<QBPDFOutline> QBPDFOutline::bookmarksRoot()
{
    auto root = bookmarkWithTitle(bookmarksRootTitle(), nullptr);
    root->m_isBookmarksRoot = true;
    return root;
}

std::shared_ptr<QBPDFOutline> QBPDFOutline::copy() const
{
    auto item = outlineWithTitle(m_title, m_flags, m_color, m_destination ? m_destination->copy() : nullptr);
    // Shares the list itself, not just the items: a child added to either item then appears under
    // both. The destination, by contrast, gets its own object.
    item->m_children = m_children;
    item->m_document = m_document;
    item->m_delegate = m_delegate;
    return item;
}

QString QBPDFOutline::displayTitle() const
{
    // The stored title stays untranslated, since it is what this comparison recognises; only the
    // shown text follows the language.
    if (m_isBookmark && m_title == bookmarksRootTitle())
        return QCoreApplication::translate("QBPDFOutline", "Bookmarks");
    return m_title;
}

void QBPDFOutline::setTitle(const QString &title)
{
    const QString oldTitle = m_title;
    m_title = title;
    const QVariantMap userInfo{{QBPDFOutlineTitleKeyPathKey, u"title"_s},
                               {QBPDFOutlineOldTitleKey, oldTitle.isNull() ? QVariant() : QVariant(oldTitle)}};
    // Sent after the title has changed, so observers read the new title from the item and the old
    // one from the user info. The notification centre is served before the delegate.
    const qbpdf::Notification notification{QBPDFOutlineTitleDidChangeNotification, shared_from_this(), userInfo};
    qbpdf::NotificationCenter::defaultCenter().post(notification);
    if (const auto observer = delegate())
        observer->outlineTitleDidChange(notification);
}

QBPDFOutline::Children &QBPDFOutline::ownChildren()
{
    if (!m_children)
        m_children = std::make_shared<Children>();
    return *m_children;
}

void QBPDFOutline::setChildren(const Children &children)
{
    // Makes a new list instead of changing the old one, so items that share the old list keep
    // their children.
    m_children = std::make_shared<Children>(children);
}

void QBPDFOutline::addChild(const std::shared_ptr<QBPDFOutline> &child)
{
    ownChildren().append(child);
}

void QBPDFOutline::addChildren(const Children &children)
{
    ownChildren().append(children);
}

void QBPDFOutline::prependChild(const std::shared_ptr<QBPDFOutline> &child)
{
    ownChildren().prepend(child);
}

void QBPDFOutline::sortChildrenByLocation()
{
    // Items that compare equal, such as two without a page, keep their order.
    std::stable_sort(ownChildren().begin(), ownChildren().end(),
                     [](const auto &a, const auto &b) { return a->compareDestinations(*b) < 0; });
}

// Counts the rows shown below this item, whether or not it is expanded itself. With one expanded
// child holding three leaves and one collapsed child holding five, the result is (1 + 3) + 1 = 5.
qint64 QBPDFOutline::expandedChildNodes() const
{
    Walk walk;
    const std::function<qint64(const QBPDFOutline &, int)> count = [&](const QBPDFOutline &item, int depth) {
        qint64 total = 0;
        for (const auto &child : item.children()) {
            if (!walk.enter(child.get(), depth))
                continue;
            total += 1 + (child->isExpanded() ? count(*child, depth + 1) : 0);
        }
        return total;
    };
    // Marks the start as seen, so a loop that leads back here isn't counted.
    walk.visited.insert(this);
    return count(*this, 1);
}

QBPDFOutline::Children QBPDFOutline::flattenedOutlineItems() const
{
    Children items;
    // This item is marked in advance and so never appears in its own result;
    // outlineParentStartingAt relies on that.
    std::set<const QBPDFOutline *> visited{this};
    for (const auto &child : children())
        visitPreorder(child, 1, items, visited);
    return items;
}

std::shared_ptr<QBPDFOutline> QBPDFOutline::childWithDestinationToPage(const std::shared_ptr<QBPDFPage> &page) const
{
    for (const auto &child : children()) {
        if (child && child->destination() && page && child->destination()->page() == page)
            return child;
    }
    return nullptr;
}

QString QBPDFOutline::textRepresentation() const
{
    QString text;
    representAsTextInString(text, 0, false);
    return text;
}

// The level is both the indentation, two spaces each, and the depth checked against the nesting
// limit. With skipSelf the children take this item's level, so they start at the given indentation
// instead of one step further in.
void QBPDFOutline::representAsTextInString(QString &text, int indentationLevel, bool skipSelf) const
{
    Walk walk;
    const std::function<void(const QBPDFOutline &, int, bool)> write = [&](const QBPDFOutline &item, int level,
                                                                           bool skip) {
        if (!walk.enter(&item, level))
            return;
        if (!skip)
            text += QString(2 * level, u' ') + u"- "_s + item.title() + u'\n';
        for (const auto &child : item.children()) {
            if (child)
                write(*child, skip ? level : level + 1, false);
        }
    };
    write(*this, indentationLevel, skipSelf);
}

int QBPDFOutline::compareDestinations(const QBPDFOutline &other) const
{
    const auto pageNumberOf = [](const QBPDFOutline &item) -> qint64 {
        const auto page = item.destination() ? item.destination()->page() : nullptr;
        // The largest value puts items without a page after all the others.
        return page ? qint64(page->pageNumber()) : std::numeric_limits<qint64>::max();
    };
    const qint64 mine = pageNumberOf(*this);
    const qint64 theirs = pageNumberOf(other);
    if (mine != theirs)
        return mine < theirs ? -1 : 1;
    const double myTop = m_destination ? m_destination->top() : 0;
    const double theirTop = other.destination() ? other.destination()->top() : 0;
    if (myTop == theirTop)
        return 0;
    // Higher on the page comes first: on the same page, top 700 sorts before top 300.
    return myTop > theirTop ? -1 : 1;
}

void QBPDFOutline::processOutlinesWithBlock(const std::function<void(const std::shared_ptr<QBPDFOutline> &)> &block)
{
    Children items;
    std::set<const QBPDFOutline *> visited;
    // The items are gathered before the first call, this one included, so the block may change the
    // tree without disturbing the walk.
    visitPreorder(shared_from_this(), 0, items, visited);
    for (const auto &item : items)
        block(item);
}

// Finds a parent strictly below `start`. In root > A > B it gives A for B, but nothing for A,
// whose parent is the start itself; canPromote builds on this.
std::shared_ptr<QBPDFOutline> QBPDFOutline::outlineParentStartingAt(const std::shared_ptr<QBPDFOutline> &start) const
{
    if (!start)
        return nullptr;
    for (const auto &candidate : start->flattenedOutlineItems()) {
        const Children children = candidate->children();
        if (std::any_of(children.begin(), children.end(), [this](const auto &child) { return child.get() == this; }))
            return candidate;
    }
    return nullptr;
}

std::pair<std::shared_ptr<QBPDFOutline>, qsizetype> QBPDFOutline::placeUnder(const std::shared_ptr<QBPDFOutline> &root) const
{
    auto parent = outlineParentStartingAt(root);
    // No parent below the root means the item is a direct child of the root or isn't in the tree.
    // The search for its index tells which, and {nullptr, -1} stands for the latter.
    if (!parent)
        parent = root;
    const Children siblings = parent ? parent->children() : Children();
    for (qsizetype index = 0; index < siblings.size(); ++index) {
        if (siblings[index].get() == this)
            return {parent, index};
    }
    return {nullptr, -1};
}

bool QBPDFOutline::canPromote(const std::shared_ptr<QBPDFOutline> &root) const
{
    // A direct child of the root has no level to move up to.
    return !m_isBookmark && outlineParentStartingAt(root);
}

bool QBPDFOutline::canDemote(const std::shared_ptr<QBPDFOutline> &root) const
{
    if (m_isBookmark)
        return false;
    const auto [parent, index] = placeUnder(root);
    // Demoting moves an item into the sibling before it, so the first child can't be demoted.
    if (!parent || index <= 0)
        return false;
    // Directly under the root that sibling may be a bookmark, which must not take in an outline
    // item.
    return parent != root || !parent->children()[index - 1]->isBookmark();
}

bool QBPDFOutline::canPromote() const
{
    const auto doc = document();
    return doc && canPromote(doc->outlineRoot());
}

bool QBPDFOutline::canDemote() const
{
    const auto doc = document();
    return doc && canDemote(doc->outlineRoot());
}

bool QBPDFOutline::promote(const std::shared_ptr<QBPDFOutline> &root)
{
    if (!canPromote(root))
        return false;
    const auto [parent, index] = placeUnder(root);
    // The grandparent is looked up before anything is removed, so a failure leaves the tree as it
    // was.
    const auto [grandparent, parentIndex] = parent->placeUnder(root);
    if (!grandparent)
        return false;
    auto self = shared_from_this();
    parent->ownChildren().removeAt(index);
    // Puts the item right after its former parent. Promoting B in root [A [x, B, y], C] gives root
    // [A [x, y], B, C]; y stays with A.
    grandparent->ownChildren().insert(parentIndex + 1, self);
    return true;
}

bool QBPDFOutline::demote(const std::shared_ptr<QBPDFOutline> &root)
{
    if (!canDemote(root))
        return false;
    const auto [parent, index] = placeUnder(root);
    // Taken before the removal, which shifts the indices. Demoting B in root [A, B, C] makes it
    // A's last child.
    const auto newParent = parent->children()[index - 1];
    auto self = shared_from_this();
    parent->ownChildren().removeAt(index);
    newParent->addChild(self);
    return true;
}

bool QBPDFOutline::pointsToPage(const std::shared_ptr<QBPDFPage> &page) const
{
    return page && m_destination && m_destination->type() == QBPDFDestinationTypePage
           && m_destination->page() == page;
}

QBPDFOutline::Children QBPDFOutline::collectAllOutlineItemsPointingToPage(const std::shared_ptr<QBPDFPage> &page)
{
    Walk walk;
    const std::function<Children(const std::shared_ptr<QBPDFOutline> &, int)> collect =
        [&](const std::shared_ptr<QBPDFOutline> &item, int depth) {
            if (!walk.enter(item.get(), depth))
                return Children();
            // A match ends the search in its branch: matching items below it aren't listed, as
            // they come along as its descendants.
            if (item->pointsToPage(page))
                return Children{item};
            Children found;
            for (const auto &child : item->children())
                found += collect(child, depth + 1);
            return found;
        };
    return collect(shared_from_this(), 0);
}

QBPDFOutline::Children QBPDFOutline::copyAllOutlineItemsPointingToPage(const std::shared_ptr<QBPDFPage> &page) const
{
    Walk walk;
    const std::function<Children(const QBPDFOutline &, int)> copies = [&](const QBPDFOutline &item, int depth) {
        if (!walk.enter(&item, depth))
            return Children();
        Children below;
        for (const auto &child : item.children()) {
            if (child)
                below += copies(*child, depth + 1);
        }
        // An item that doesn't match drops out and passes its copied descendants up. From A > B >
        // C, with A and C matching, comes a copy of A holding a copy of C.
        if (!item.pointsToPage(page))
            return below;
        auto copy = item.copy();
        // Needed because copy() shares the original's child list, which would bring the unfiltered
        // children along.
        copy->setChildren(below);
        return Children{copy};
    };
    return copies(*this, 0);
}
