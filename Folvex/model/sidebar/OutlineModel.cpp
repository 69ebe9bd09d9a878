/*
 * Mirrors the document's outline as a tree of nodes whose addresses serve as the internal pointers
 * of the model indexes, and edits both sides together. refresh() builds the nodes; lookups go from
 * index to node to outline item and back. Adding and removing a bookmark change the outline and
 * the nodes between the begin and end calls for the rows, then give registerUndo an action that
 * calls the opposite method. Since that action runs through the same methods, undoing registers
 * the next inverse in turn. The document is held weakly, so methods that need it lock it first.
 */
#include "model/sidebar/OutlineModel.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "platform/RZLocalizedString.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/navigation/QBPDFOutline.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QPointer>
#include <algorithm>
#include <unordered_set>

// Children are held by shared pointer, so a node keeps its address when the vector around it grows
// or shifts, and the internal pointers of existing indexes stay good. `parent` is null only in the
// root, which is how indexOfNode tells it apart.
struct OutlineModel::Node
{
    std::shared_ptr<QBPDFOutline> item;
    Node *parent = nullptr;
    int row = 0;
    std::vector<std::shared_ptr<Node>> children;

    // After any change `row` must equal the position in `children`, since indexOfNode builds
    // indexes from it.
    void renumber()
    {
        for (size_t row = 0; row < children.size(); ++row)
            children[row]->row = int(row);
    }
    std::shared_ptr<Node> insert(const std::shared_ptr<QBPDFOutline> &child, int at)
    {
        auto node = std::make_shared<Node>(Node{child, this, at, {}});
        children.insert(children.begin() + at, node);
        renumber();
        return node;
    }
    // The node and its subtree go once nothing else holds them, so pointers to them must not be
    // used afterwards.
    void erase(int at)
    {
        children.erase(children.begin() + at);
        renumber();
    }
};

namespace {

// Adds the item's children below `node`; an item met before (a loop), a level below the
// deepest and items past the limit are left out.
struct TreeBuilder
{
    std::unordered_set<const QBPDFOutline *> seen;
    qsizetype count = 0;

    // A template because Node is private to OutlineModel and cannot be named here; the type is
    // deduced from the argument.
    template <class Node>
    void addChildren(Node &node, int depth)
    {
        // refresh() starts at depth 1, so level 64 is the last one added and the recursion turns
        // back at 65.
        if (depth > OutlineModel::kMaxDepth)
            return;
        for (const auto &child : node.item->children()) {
            if (count >= OutlineModel::kMaxItems)
                return;
            // `seen` covers the whole tree, not just the path above: an item listed under two
            // parents appears only where the walk meets it first.
            if (!child || !seen.insert(child.get()).second)
                continue;
            ++count;
            auto childNode = std::make_shared<Node>(Node{child, &node, int(node.children.size()), {}});
            node.children.push_back(childNode);
            addChildren(*childNode, depth + 1);
        }
    }
};

qsizetype childIndex(const QBPDFOutline &parent, const std::shared_ptr<QBPDFOutline> &child)
{
    return parent.children().indexOf(child);
}

} // namespace

OutlineModel::OutlineModel(const std::shared_ptr<RZPDFDocument> &document, QObject *parent)
    : QAbstractItemModel(parent), m_document(document)
{
    refresh();
}

OutlineModel::~OutlineModel() = default;

void OutlineModel::refresh()
{
    beginResetModel();
    const auto document = m_document.lock();
    const auto pdf = document ? document->pdfDocument() : nullptr;
    // A root node is made even without a document or outline, so nodeOf() has a node for the
    // invalid index and the model is merely empty. The root item is marked as seen below, which
    // cuts a child that loops back to it.
    m_root = std::make_shared<Node>(Node{pdf ? pdf->outlineRoot() : nullptr, nullptr, 0, {}});
    if (m_root->item) {
        TreeBuilder builder;
        builder.seen.insert(m_root->item.get());
        builder.addChildren(*m_root, 1);
    }
    endResetModel();
}

OutlineModel::Node *OutlineModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : m_root.get();
}

QModelIndex OutlineModel::indexOfNode(const Node *node) const
{
    return node && node->parent ? createIndex(node->row, 0, node) : QModelIndex();
}

QModelIndex OutlineModel::index(int row, int column, const QModelIndex &parent) const
{
    const Node *node = nodeOf(parent);
    if (column != 0 || row < 0 || row >= int(node->children.size()))
        return {};
    return createIndex(row, 0, node->children[size_t(row)].get());
}

QModelIndex OutlineModel::parent(const QModelIndex &child) const
{
    return child.isValid() ? indexOfNode(nodeOf(child)->parent) : QModelIndex();
}

int OutlineModel::rowCount(const QModelIndex &parent) const
{
    return parent.column() > 0 ? 0 : int(nodeOf(parent)->children.size());
}

int OutlineModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant OutlineModel::data(const QModelIndex &index, int role) const
{
    const auto item = itemAt(index);
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return item->displayTitle();
    case Qt::EditRole:
        return item->title();
    case PageRole:
        return pageIndexOf(*item);
    case IsBookmarkRole:
        return isRemovable(*item);
    default:
        return {};
    }
}

Qt::ItemFlags OutlineModel::flags(const QModelIndex &index) const
{
    const auto item = itemAt(index);
    if (!item)
        return Qt::NoItemFlags;
    if (item->isBookmarksRoot())
        return Qt::ItemIsEnabled;
    const auto document = m_document.lock();
    const bool editable = document && document->permissions().canModify();
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | (editable ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

bool OutlineModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return role == Qt::EditRole && renameItem(itemAt(index), value.toString());
}

bool OutlineModel::renameItem(const std::shared_ptr<QBPDFOutline> &item, const QString &title)
{
    const auto document = m_document.lock();
    // Trimming comes before the comparison, so typing spaces around the current title is refused
    // and leaves no undo step.
    const QString newTitle = title.trimmed().left(kMaxTitleLength);
    if (!item || item->isBookmarksRoot() || !document || !document->permissions().canModify() || newTitle.isEmpty()
        || newTitle == item->title())
        return false;
    const QString oldTitle = item->title();
    item->setTitle(newTitle);
    // An item left out by the tree's limits has no index; it is renamed without a signal.
    const QModelIndex index = indexOf(item);
    if (index.isValid())
        Q_EMIT dataChanged(index, index);
    registerUndo([item, oldTitle](OutlineModel &model) { model.renameItem(item, oldTitle); }, "Edit TOC Entry");
    return true;
}

std::shared_ptr<QBPDFOutline> OutlineModel::itemAt(const QModelIndex &index) const
{
    return index.isValid() ? nodeOf(index)->item : nullptr;
}

QModelIndex OutlineModel::indexOf(const std::shared_ptr<QBPDFOutline> &item) const
{
    // Bookmarks sit in the first row: look there before walking the tree.
    if (const Node *bookmarks = bookmarksNode()) {
        for (const auto &child : bookmarks->children)
            if (child->item == item)
                return indexOfNode(child.get());
    }
    std::vector<const Node *> pending{m_root.get()};
    while (!pending.empty()) {
        const Node *node = pending.back();
        pending.pop_back();
        if (node->item == item && node != m_root.get())
            return indexOfNode(node);
        for (const auto &child : node->children)
            pending.push_back(child.get());
    }
    return {};
}

qint64 OutlineModel::pageIndexOf(const QBPDFOutline &item) const
{
    const auto document = m_document.lock();
    const auto destination = item.destination();
    // The page must belong to this document's own PDF object; a destination into another document
    // gives -1.
    const auto page = destination && destination->type() == QBPDFDestinationTypePage ? destination->page() : nullptr;
    if (!document || !page || page->document() != document->pdfDocument())
        return -1;
    const qint64 index = page->pageNumber();
    return index < document->pageCount() ? index : -1;
}

QModelIndexList OutlineModel::allowedSelection(const QModelIndexList &current, const QModelIndexList &proposed) const
{
    QModelIndexList allowed;
    for (const QModelIndex &row : proposed)
        if (flags(row) & Qt::ItemIsSelectable)
            allowed.append(row);
    const auto levelOf = [](QModelIndex row) {
        int level = 0;
        for (; row.parent().isValid(); row = row.parent())
            ++level;
        return level;
    };
    // A proposal that still holds every selected row extends the selection; if even one is missing
    // it counts as new. For a new one with rows at levels 1, 2 and 1, the shallowest level is 1
    // and the row at level 2 is dropped.
    const bool extending = !current.isEmpty()
                           && std::all_of(current.begin(), current.end(), [&](const QModelIndex &row) { return proposed.contains(row); });
    if (extending) {
        const QModelIndex parent = current.first().parent();
        allowed.removeIf([&](const QModelIndex &row) { return row.parent() != parent; });
    } else if (!allowed.isEmpty()) {
        int shallowest = levelOf(allowed.first());
        for (const QModelIndex &row : allowed)
            shallowest = std::min(shallowest, levelOf(row));
        allowed.removeIf([&](const QModelIndex &row) { return levelOf(row) != shallowest; });
    }
    return allowed;
}

std::vector<std::pair<int, std::shared_ptr<QBPDFOutline>>> OutlineModel::itemsInTreeOrder() const
{
    std::vector<std::pair<int, std::shared_ptr<QBPDFOutline>>> items;
    std::vector<std::pair<int, const Node *>> pending;
    // Children go on the stack in reverse, so the first child is popped first. For A with children
    // a1 and a2, followed by B, the result is A, a1, a2, B with levels 1, 2, 2, 1.
    for (auto child = m_root->children.rbegin(); child != m_root->children.rend(); ++child)
        pending.emplace_back(1, child->get());
    while (!pending.empty()) {
        const auto [level, node] = pending.back();
        pending.pop_back();
        items.emplace_back(level, node->item);
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            pending.emplace_back(level + 1, child->get());
    }
    return items;
}

// Looked up anew on each call, as the node comes with the first bookmark and goes with the last.
// Null also when the document is gone or the item is not among the top rows.
OutlineModel::Node *OutlineModel::bookmarksNode() const
{
    const auto document = m_document.lock();
    const auto bookmarks = document && document->pdfDocument() ? document->pdfDocument()->bookmarksOutlineRoot() : nullptr;
    if (!bookmarks)
        return nullptr;
    for (const auto &child : m_root->children)
        if (child->item == bookmarks)
            return child.get();
    return nullptr;
}

void OutlineModel::registerUndo(std::function<void(OutlineModel &)> action, const char *name)
{
    // The callers have checked the document and still hold it, so this lock succeeds.
    const auto document = m_document.lock();
    qbpdf::UndoManager &undo = document->undoManager();
    // The undo stack belongs to the document and may outlive this model; the QPointer then makes
    // the action do nothing.
    undo.registerUndo([model = QPointer<OutlineModel>(this), action = std::move(action)] {
        if (model)
            action(*model);
    });
    // Undoing "Add Bookmark" calls removeBookmarkItem, which would otherwise rename the step to
    // "Remove TOC Entry".
    if (!undo.isUndoing() && !undo.isRedoing())
        undo.setActionName(RZLocalizedString(name));
    document->setDocumentEdited(true);
}

OutlineModel::Added OutlineModel::addBookmarkToPage(qint64 pageIndex, const std::optional<QString> &title)
{
    const auto document = m_document.lock();
    const auto pdf = document ? document->pdfDocument() : nullptr;
    if (!pdf || !document->permissions().canAssembleDocument() || pageIndex < 0 || pageIndex >= document->pageCount())
        return {};
    const auto page = document->pageAtIndex(pageIndex)->pdfPage();
    if (!page)
        return {};
    // Comes before anything is created, so a repeated request changes nothing and registers no
    // undo step.
    if (const auto bookmarks = pdf->bookmarksOutlineRoot())
        if (const auto existing = bookmarks->childWithDestinationToPage(page))
            return {AddResult::exists, existing};

    const auto destination = std::make_shared<QBPDFDestination>();
    destination->setPage(page);
    destination->setBounds(page->bounds());
    const QString name = title.value_or(RZLocalizedString("Page") + u' ' + QString::number(pageIndex + 1));
    const auto bookmark = QBPDFOutline::bookmarkWithTitle(name, destination);
    bookmark->setDocument(pdf);

    // The first bookmark needs two row insertions. The one for the bookmarks item must be finished
    // first, because the bookmark's own row is announced under that node's index.
    if (!pdf->bookmarksOutlineRoot()) {
        beginInsertRows({}, 0, 0);
        m_root->insert(pdf->createBookmarksTopLevel(), 0);
        endInsertRows();
    }
    Node *bookmarksNode = this->bookmarksNode();
    const auto bookmarks = bookmarksNode->item;
    auto children = bookmarks->children();
    // In page order: before the first bookmark on this page or a later one.
    const auto later = std::find_if(children.begin(), children.end(), [&](const auto &child) {
        const auto destination = child->destination();
        return destination && destination->page() && destination->page()->pageNumber() >= page->pageNumber();
    });
    const int row = int(later - children.begin());
    beginInsertRows(indexOfNode(bookmarksNode), row, row);
    // The outline's list and the node's list take the bookmark at the same row and must stay in
    // step: removeBookmarkItem uses the position in the outline as the row to remove.
    children.insert(row, bookmark);
    bookmarks->setChildren(children);
    bookmarksNode->insert(bookmark, row);
    endInsertRows();

    registerUndo([bookmark](OutlineModel &model) { model.removeBookmarkItem(bookmark); }, "Add Bookmark");
    return {AddResult::added, bookmark};
}

bool OutlineModel::removeBookmarkItem(const std::shared_ptr<QBPDFOutline> &item)
{
    const auto document = m_document.lock();
    const auto pdf = document ? document->pdfDocument() : nullptr;
    Node *bookmarksNode = this->bookmarksNode();
    if (!pdf || !item || !isRemovable(*item) || !bookmarksNode)
        return false;
    const auto bookmarks = bookmarksNode->item;
    const qsizetype row = childIndex(*bookmarks, item);
    if (row < 0)
        return false;
    // Page and title are all that the undo needs. The page is held weakly and asked for its number
    // only when the undo runs, so a page that has moved is still found and one that no longer
    // exists makes the undo do nothing.
    const auto destination = item->destination();
    const std::weak_ptr<QBPDFPage> page = destination ? destination->page() : nullptr;
    const QString title = item->title();

    if (bookmarks->numberOfChildren() == 1) {
        // The bookmarks item goes with its last bookmark.
        const int bookmarksRow = bookmarksNode->row;
        beginRemoveRows({}, bookmarksRow, bookmarksRow);
        auto topLevel = m_root->item->children();
        topLevel.removeAll(bookmarks);
        m_root->item->setChildren(topLevel);
        pdf->setBookmarksOutlineRoot(nullptr);
        // This can free bookmarksNode, so nothing after it may use the node; `bookmarks` still
        // holds the outline item.
        m_root->erase(bookmarksRow);
        endRemoveRows();
    } else {
        beginRemoveRows(indexOfNode(bookmarksNode), int(row), int(row));
        auto children = bookmarks->children();
        children.removeAt(row);
        bookmarks->setChildren(children);
        bookmarksNode->erase(int(row));
        endRemoveRows();
    }
    registerUndo(
        [page, title](OutlineModel &model) {
            // Undo makes a new bookmark with the old title instead of putting the removed item
            // back.
            const auto target = page.lock();
            if (target)
                model.addBookmarkToPage(target->pageNumber(), title);
        },
        "Remove TOC Entry");
    return true;
}

void OutlineModel::removeBookmarks(const QList<std::shared_ptr<QBPDFOutline>> &items)
{
    const auto document = m_document.lock();
    if (!document || items.isEmpty() || !items.first() || !isRemovable(*items.first())
        || !document->permissions().canAssembleDocument())
        return;
    qbpdf::UndoManager &undo = document->undoManager();
    if (undo.isUndoing() || undo.isRedoing())
        return;
    // Only the first item was tested above; removeBookmarkItem tests each one itself and passes
    // over those that do not qualify.
    for (const auto &item : items) {
        undo.beginUndoGrouping();
        removeBookmarkItem(item);
        undo.endUndoGrouping();
    }
}

bool OutlineModel::isRemovable(const QBPDFOutline &item)
{
    return item.isBookmark() && !item.isBookmarksRoot();
}

QString OutlineModel::textOf(const QList<std::shared_ptr<QBPDFOutline>> &items)
{
    QString text;
    for (const auto &item : items)
        if (item)
            text += item->textRepresentation();
    return text;
}

#include "moc_OutlineModel.cpp"
