#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QBPDFOutline;
class RZPDFDocument;

// The document's outline as a tree for the bookmarks pane: the engine's outline items, the
// user's bookmarks item first ("Bookmarks", one bookmark per page, in page order). Adding and
// removing bookmarks edits the engine's outline and registers the inverse on the document's undo
// stack. Damaged outlines (loops, absurd depth or size) are shown cut at kMaxDepth levels and
// kMaxItems items. Widget-free; main thread.
class OutlineModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    static constexpr int kMaxDepth = 64;
    static constexpr qsizetype kMaxItems = 100000;
    // A title typed longer than this is cut.
    static constexpr qsizetype kMaxTitleLength = 1000;
    enum Role {
        // The destination's page index in the document; -1 when it goes to no page of it.
        PageRole = Qt::UserRole + 1,
        // The item is one of the user's bookmarks (not the bookmarks item itself).
        IsBookmarkRole,
    };
    enum class AddResult { added, exists, refused };
    struct Added
    {
        AddResult result = AddResult::refused;
        std::shared_ptr<QBPDFOutline> bookmark;
    };

    explicit OutlineModel(const std::shared_ptr<RZPDFDocument> &document, QObject *parent = nullptr);
    ~OutlineModel() override;

    // Reads the tree again from the engine's outline.
    void refresh();

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The bookmarks item cannot be selected; the others are renamed in place while the
    // document may be changed.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Renames an item (see renameItem).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    std::shared_ptr<QBPDFOutline> itemAt(const QModelIndex &index) const;
    QModelIndex indexOf(const std::shared_ptr<QBPDFOutline> &item) const;
    // Where an item's destination leads in this document: a page index, or -1.
    qint64 pageIndexOf(const QBPDFOutline &item) const;
    // What a selection change may select, from the rows selected and those proposed: never the
    // bookmarks item; a selection extended keeps the siblings of what was selected, a new one
    // the rows of the shallowest level proposed.
    QModelIndexList allowedSelection(const QModelIndexList &current, const QModelIndexList &proposed) const;
    // Depth first, tree order: the level (top = 1) and the item, as shown.
    std::vector<std::pair<int, std::shared_ptr<QBPDFOutline>>> itemsInTreeOrder() const;

    // A bookmark for the page, titled `title` or "Page N": `exists` selects the page's bookmark
    // instead (a page has one at most), `refused` without the assembly permission or page.
    Added addBookmarkToPage(qint64 pageIndex, const std::optional<QString> &title = {});
    // Removes one of the user's bookmarks (the bookmarks item goes with its last child).
    bool removeBookmarkItem(const std::shared_ptr<QBPDFOutline> &item);
    // Each removal is its own undo step; nothing unless the first item is a bookmark.
    void removeBookmarks(const QList<std::shared_ptr<QBPDFOutline>> &items);
    static bool isRemovable(const QBPDFOutline &item);
    // Gives the item a new title, trimmed and cut at kMaxTitleLength, as the undo step
    // "Edit TOC Entry". An empty title, the same title or a document that may not be changed
    // is refused (false).
    bool renameItem(const std::shared_ptr<QBPDFOutline> &item, const QString &title);
    // The items and their subtrees as indented text, in the order given.
    static QString textOf(const QList<std::shared_ptr<QBPDFOutline>> &items);

private:
    struct Node;
    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOfNode(const Node *node) const;
    Node *bookmarksNode() const;
    void registerUndo(std::function<void(OutlineModel &)> action, const char *name);
    void insertBookmarkNode(Node &bookmarks, const std::shared_ptr<QBPDFOutline> &bookmark, int row);

    std::weak_ptr<RZPDFDocument> m_document;
    std::shared_ptr<Node> m_root;
};
