#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QBPDFFSNode;

// The portfolio window's folder pop-up: the folders passed through, newest first (item 0 is the
// folder shown, the last the root where the window started), and the Back and Forward history
// of whole pop-up states. Items name folders by ID, so they survive undo, redo and a save that
// reads the document anew. Pure.
class FolderTrail
{
public:
    struct Item
    {
        quint64 folderId = 0;
        QString title;
        bool operator==(const Item &) const = default;
    };
    using Items = QList<Item>;

    // What the selected nodes allow.
    struct SelectionFlags
    {
        bool hasAtLeastOneSelection = false;
        bool hasMultipleSelections = false;
        bool hasAtLeastOneFileSelection = false;
        bool hasMultipleFileSelections = false;
        bool selectionCanBeOpenedAsNew = false;
        bool operator==(const SelectionFlags &) const = default;
    };

    // One item: the root, titled `rootTitle`.
    explicit FolderTrail(const QString &rootTitle = {});

    const Items &items() const { return m_items; }
    quint64 currentFolderId() const { return m_items.first().folderId; }
    // Back states, oldest first: each the items as they were when the user left them.
    const QList<Items> &historyBack() const { return m_historyBack; }
    bool canGoBack() const { return !m_historyBack.isEmpty(); }
    bool canGoForward() const { return !m_historyForward.isEmpty(); }

    // A new item 0 for the folder; the state left goes to Back and Forward empties.
    void switchToFolder(quint64 folderId, const QString &title);
    // Item `index` becomes item 0 (those above it go); nothing for item 0 or out of range.
    void changeFolder(qsizetype index);
    // The last Back (Forward) state comes back; the state left goes to Forward (Back). Nothing
    // on an empty history.
    void navigateBack();
    void navigateForward();
    // Each item again by its folder: a folder's title from `folderName`, or the item goes when
    // `folderName` knows no such folder; the root's from `rootTitle`. History stays as it is;
    // should every item go, the root stays.
    void refresh(const std::function<std::optional<QString>(quint64 folderId)> &folderName, const QString &rootTitle);

    // A file name opens as a document: PDF, the word-processor and XML types and the pictures
    // Qt reads, but Encapsulated PostScript. Case is ignored.
    static bool isOpenable(const QString &name);
    static SelectionFlags selectionFlags(const QList<const QBPDFFSNode *> &nodes);

private:
    // The last state of `from` becomes the items; the items left go to `to`.
    void navigate(QList<Items> &from, QList<Items> &to);
    // The items as they are go to Back, and Forward empties.
    void leaveCurrentState();

    Items m_items;
    QList<Items> m_historyBack;
    QList<Items> m_historyForward;
};
