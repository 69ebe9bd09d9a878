#pragma once

#include "ui/window/CommandItems.h"

#include <QObject>
#include <QRectF>
#include <optional>

class MouseDispatch;
class QAction;
class QMenu;
class QPoint;
class RZPDFDocDisplay;

// The page view's context menu, opened by a secondary click or Control-click on a page, which
// becomes the page edited. It is built once with the view from the menu's row table: the
// clipboard, note, selection, insertion, arrangement, highlight, image, rotation and go-to-page
// commands. Each item runs the window's action of the same command, and as the menu opens every
// item is set by the window's one command rule set, which also hides the highlight submenu
// without selected text and the image items without pictures. The Menu key and Shift+F10 open it
// from the keyboard, at the selection when it is in sight, else in the middle of the sight; in a
// text box being typed in they open it at the caret.
// Main thread.
class PageViewContextMenu : public QObject
{
    Q_OBJECT
public:
    // `child`: the short menu of a split window's second view, whose secondary clicks open it.
    PageViewContextMenu(RZPDFDocDisplay &display, MouseDispatch &dispatch, bool child = false);

    QMenu *menu() const { return m_menu; }
    void popup(const QPoint &globalPosition);
    // Opened from the keyboard.
    void popupAtSelection();
    // At `globalPosition` when the view shows it, else in the middle of the sight (a text box's
    // caret scrolled away).
    void popupInSight(const QPoint &globalPosition);
    // Where the rules read the view's state (the window's snapshot of its active view).
    void setSnapshot(CommandItems::Snapshot snapshot) { m_items.setSnapshot(std::move(snapshot)); }

private:
    void build(bool child);
    // Validated as it opens, by the rules and by whether the window has each item's command.
    void attach(QMenu *menu);
    QAction *addItem(QMenu *menu, const QString &title, const QString &action, const QString &marker);
    // The highlight colours and markups, which mark the selected text, then Remove Highlight.
    QMenu *highlightMenu();
    // The window's action of the command.
    QAction *target(const QString &action) const;
    // The selected objects (else the selected text) in view space; none without a selection.
    std::optional<QRectF> selectionInView() const;

    RZPDFDocDisplay &m_display;
    MouseDispatch &m_dispatch;
    CommandItems m_items;
    QMenu *m_menu;
};
