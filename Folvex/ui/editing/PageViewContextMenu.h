#pragma once

#include <QObject>
#include <QRectF>
#include <memory>
#include <optional>

class MouseDispatch;
class ObjectEditCommands;
class PageViewCommands;
class QAction;
class QMenu;
class QPoint;
class RZPDFDocDisplay;
class RZPDFPage;

// The page view's context menu, opened by a secondary click or Control-click on a page, which
// becomes the page edited: deleting the selected page objects (or the fine selection's object),
// restacking or locking the selected objects or unlocking every locked one of the page, and turning the page
// left or right, each one undo step. The Menu key and Shift+F10 open it from the keyboard, at
// the selection when it is in sight, else in the middle of the sight. It is built once with the
// view; as it opens, each item is enabled by whether it can act now. Main thread.
class PageViewContextMenu : public QObject
{
    Q_OBJECT
public:
    PageViewContextMenu(RZPDFDocDisplay &display, MouseDispatch &dispatch, PageViewCommands &commands,
                        ObjectEditCommands &objectCommands);

    QMenu *menu() const { return m_menu; }
    void popup(const QPoint &globalPosition);
    // Opened from the keyboard.
    void popupAtSelection();

private:
    void validate();
    // The selected objects (else the selected text) in view space; none without a selection.
    std::optional<QRectF> selectionInView() const;
    std::shared_ptr<RZPDFPage> editingPage() const;
    void rotate(qint64 degrees);

    RZPDFDocDisplay &m_display;
    MouseDispatch &m_dispatch;
    PageViewCommands &m_commands;
    ObjectEditCommands &m_objectCommands;
    QMenu *m_menu;
    QAction *m_delete;
    QList<QAction *> m_arrange;
    QAction *m_lock;
    QAction *m_unlockAll;
    QAction *m_rotateLeft;
    QAction *m_rotateRight;
};
