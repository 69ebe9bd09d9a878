#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/graphics/QBPDFColor.h>

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QBPDFDestination;
class QBPDFDocument;
class QBPDFPage;
namespace qbpdf {
struct Notification;
}

// Posted (default NotificationCenter, the item as sender) after an outline item's title changed.
inline const QString QBPDFOutlineTitleDidChangeNotification = QStringLiteral("QBPDFOutlineTitleDidChange");
// userInfo keys: the key path that changed ("title") and the title before the change (an
// invalid QVariant when there was none).
inline const QString QBPDFOutlineTitleKeyPathKey = QStringLiteral("QBPDFOutlineTitleKeyPath");
inline const QString QBPDFOutlineOldTitleKey = QStringLiteral("QBPDFOutlineOldTitle");

// Told about title changes of an outline item.
class QBPDFKIT_EXPORT QBPDFOutlineDelegate
{
public:
    virtual ~QBPDFOutlineDelegate();
    virtual void outlineTitleDidChange(const qbpdf::Notification &notification) = 0;
};

// One item of a document's outline: title, style flags, colour, destination and ordered
// children. The user's bookmarks are the descendants of one top-level item titled
// "My Bookmarks"; they carry a title and a destination only and cannot be promoted, demoted or
// given children. Walks over the tree visit each item once, so a tree that reaches an item
// twice (a loop made by editing) is still walked to an end. Main thread.
class QBPDFKIT_EXPORT QBPDFOutline : public std::enable_shared_from_this<QBPDFOutline>
{
public:
    using Children = QList<std::shared_ptr<QBPDFOutline>>;
    // Style flags of "F".
    static constexpr quint8 kItalic = 0x1;
    static constexpr quint8 kBold = 0x2;
    // The title of the bookmarks root.
    static QString bookmarksRootTitle();

    // An item of the title, the low 8 bits of `flags`, the colour (black is kept as none) and
    // the destination, with no children.
    static std::shared_ptr<QBPDFOutline> outlineWithTitle(const QString &title, quint32 flags,
                                                          const std::optional<QBPDFColor> &color,
                                                          const std::shared_ptr<QBPDFDestination> &destination);
    static std::shared_ptr<QBPDFOutline> bookmarkWithTitle(const QString &title,
                                                           const std::shared_ptr<QBPDFDestination> &destination);
    static std::shared_ptr<QBPDFOutline> bookmarksRoot();
    // A new item of the same title, flags and colour, a copy of the destination, the same
    // children list (shared until either gets a new one), document and delegate.
    std::shared_ptr<QBPDFOutline> copy() const;

    quint8 flags() const { return m_flags; }
    bool bold() const { return m_flags & kBold; }
    bool italic() const { return m_flags & kItalic; }
    std::optional<QBPDFColor> color() const { return m_color; }
    bool colorIsBlack() const { return !m_color; }
    QString title() const { return m_title; }
    // The bookmarks root shows the translated "Bookmarks"; every other item its title.
    QString displayTitle() const;
    // Replace the title and post QBPDFOutlineTitleDidChangeNotification, then tell the delegate.
    void setTitle(const QString &title);
    void setDisplayTitle(const QString &title) { setTitle(title); }
    std::shared_ptr<QBPDFDestination> destination() const { return m_destination; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded) { m_expanded = expanded; }
    bool isBookmark() const { return m_isBookmark; }
    void setIsBookmark(bool bookmark) { m_isBookmark = bookmark; }
    bool isBookmarksRoot() const { return m_isBookmarksRoot; }
    void setIsBookmarksRoot(bool root) { m_isBookmarksRoot = root; }
    std::shared_ptr<QBPDFDocument> document() const { return m_document.lock(); }
    void setDocument(const std::shared_ptr<QBPDFDocument> &document) { m_document = document; }
    std::shared_ptr<QBPDFOutlineDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<QBPDFOutlineDelegate> &delegate) { m_delegate = delegate; }

    // Children.
    Children children() const { return m_children ? *m_children : Children(); }
    void setChildren(const Children &children);
    bool hasChildren() const { return numberOfChildren() > 0; }
    quint32 numberOfChildren() const { return m_children ? quint32(m_children->size()) : 0; }
    void addChild(const std::shared_ptr<QBPDFOutline> &child);
    void addChildren(const Children &children);
    void prependChild(const std::shared_ptr<QBPDFOutline> &child);
    // Orders the children by destination (compareDestinations).
    void sortChildrenByLocation();

    // The children, plus for every expanded child its own expandedChildNodes.
    qint64 expandedChildNodes() const;
    // Every descendant, depth first, the receiver left out.
    Children flattenedOutlineItems() const;
    // The first child whose destination goes to `page`.
    std::shared_ptr<QBPDFOutline> childWithDestinationToPage(const std::shared_ptr<QBPDFPage> &page) const;
    // "- title\n" per item, two spaces of indentation per level, the receiver first.
    QString textRepresentation() const;
    void representAsTextInString(QString &text, int indentationLevel, bool skipSelf) const;
    // Negative, 0 or positive: the lower page number first, then on one page the higher top.
    int compareDestinations(const QBPDFOutline &other) const;
    // Runs `block` on the receiver and then on every descendant, depth first.
    void processOutlinesWithBlock(const std::function<void(const std::shared_ptr<QBPDFOutline> &)> &block);
    // The item below `start` whose children hold the receiver; none for a child of `start`
    // itself and for an item not below it.
    std::shared_ptr<QBPDFOutline> outlineParentStartingAt(const std::shared_ptr<QBPDFOutline> &start) const;

    // Editing rules of the bookmarks pane, against the document's outline root (`root`).
    bool canPromote(const std::shared_ptr<QBPDFOutline> &root) const;
    bool canDemote(const std::shared_ptr<QBPDFOutline> &root) const;
    // The same rules against the outline root of the item's document; false without one.
    bool canPromote() const;
    bool canDemote() const;
    bool canAddChild() const { return !m_isBookmark; }
    bool canAddAuntEntry() const { return !m_isBookmark; }
    // Moves the item up one level, behind its parent; false when it cannot be promoted.
    bool promote(const std::shared_ptr<QBPDFOutline> &root);
    // Makes the item the last child of its previous sibling; false when it cannot be demoted.
    bool demote(const std::shared_ptr<QBPDFOutline> &root);

    // Items whose destination goes to `page` of this document: the receiver alone when it
    // does, else those found among its children (with their subtrees).
    Children collectAllOutlineItemsPointingToPage(const std::shared_ptr<QBPDFPage> &page);
    // The same walk answering copies, each holding only the copies found below it.
    Children copyAllOutlineItemsPointingToPage(const std::shared_ptr<QBPDFPage> &page) const;

    QBPDFOutline(const QString &title, quint8 flags, const std::optional<QBPDFColor> &color,
                 const std::shared_ptr<QBPDFDestination> &destination);

private:
    struct Walk;
    bool pointsToPage(const std::shared_ptr<QBPDFPage> &page) const;
    // The parent of the receiver under `root` and the receiver's index in that parent's
    // children; the root itself as parent for a top-level item.
    std::pair<std::shared_ptr<QBPDFOutline>, qsizetype> placeUnder(const std::shared_ptr<QBPDFOutline> &root) const;
    Children &ownChildren();

    quint8 m_flags = 0;
    bool m_expanded = false;
    bool m_isBookmark = false;
    bool m_isBookmarksRoot = false;
    std::weak_ptr<QBPDFDocument> m_document;
    std::weak_ptr<QBPDFOutlineDelegate> m_delegate;
    std::optional<QBPDFColor> m_color;
    QString m_title;
    std::shared_ptr<QBPDFDestination> m_destination;
    std::shared_ptr<Children> m_children;
};
