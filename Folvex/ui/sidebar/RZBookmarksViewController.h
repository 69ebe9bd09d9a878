#pragma once

#include "model/sidebar/OutlineScreenMarks.h"
#include "ui/sidebar/SidebarPane.h"

#include <QObject>
#include <QPointer>
#include <QPersistentModelIndex>
#include <QTimer>
#include <memory>

class OutlineModel;
class QAction;
class RZBookmarksOutlineView;
class RZPDFDocument;

// The sidebar's second tab: the document's outline with the user's bookmarks first. It adds a
// bookmark for the page in view, removes the selected bookmarks, copies the selected items as
// text, goes to a chosen item's page and marks the items whose destinations are on screen.
// Main thread.
class RZBookmarksViewController : public QObject, public SidebarPane
{
    Q_OBJECT
public:
    // Marks are worked out again this long after the tree's rows last changed.
    static constexpr int kCacheDelayMs = 200;

    RZBookmarksViewController();
    ~RZBookmarksViewController() override;

    QString title() const override;
    QWidget *widget() override;
    void attach(const SidebarContext &context) override;
    void detach() override;

    // A bookmark for the page nearest the middle of the page view; selects it (or the page's
    // bookmark when it has one).
    void addBookmark();
    void removeBookmarkEntry();
    void copy();

    RZBookmarksOutlineView *outlineView() const;
    OutlineModel *model() const { return m_model.get(); }

protected:
    // Shown again: the marks are worked out at once.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeActions();
    void updateActions();
    void refresh();
    void pagesChanged();
    void selectItem(const QModelIndex &index);
    void selectionChanged();
    // Deselects what the selection rules do not allow (siblings or one level only).
    void keepAllowedSelection();
    void cacheDestinations();
    void performCacheDestinations();
    void updateHighlightedOutlines();
    bool isVisible() const;

    QPointer<QWidget> m_widget;
    QPointer<RZBookmarksOutlineView> m_tree;
    std::unique_ptr<OutlineModel> m_model;
    std::shared_ptr<RZPDFDocument> m_document;
    QPointer<RZPDFDocDisplay> m_pageView;
    QList<QMetaObject::Connection> m_connections;
    QTimer m_cacheTimer;
    OutlineScreenMarks m_marks;
    bool m_skipNavigation = false;
    qint64 m_pageCount = 0;
    bool m_pruning = false;
    QList<QPersistentModelIndex> m_lastSelection;
    struct Actions
    {
        QAction *add = nullptr, *remove = nullptr, *copy = nullptr, *expandSelected = nullptr,
                *collapseSelected = nullptr, *expandAll = nullptr, *collapseAll = nullptr;
    } m_actions;
};
