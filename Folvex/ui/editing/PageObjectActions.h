#pragma once

#include "model/commands/ObjectEditCommands.h"
#include "ui/editing/ImageToolDialog.h"

#include <QObject>
#include <functional>

class MouseDispatch;
class PageViewContext;
class QAction;
class QMenu;
class RZPDFDocDisplay;

// The page view's Object menu: restacking, duplicating, locking and merging the selected page
// objects, their stroke and fill colours, and placing library items, stamps and shapes, each
// through the page-object commands the command-line driver runs too. Owned by the view. Main
// thread.
class PageObjectActions : public QObject
{
    Q_OBJECT
public:
    PageObjectActions(RZPDFDocDisplay &display, PageViewContext &context, MouseDispatch &dispatch,
                      std::function<void()> changed);

    ObjectEditCommands &commands() { return m_commands; }
    // "Bring to Front" and the other restacking titles, for every menu that restacks.
    static QString arrangementTitle(ObjectEditCommands::Arrangement arrangement);
    // The menu's items, or disabled titles without a document.
    static void addToMenu(QMenu *menu, PageObjectActions *actions);

private:
    QAction *add(const QString &title, const QKeySequence &key, std::function<void()> command);
    void validate();
    // The Align and Distribute submenus' commands, and the arrow keys' nudges.
    void makeAlignActions();
    void makeNudgeActions();
    // An arrow key: nudges the selection, beeps when the document may not be changed; with
    // nothing selected moves the rubber band, and otherwise scrolls as the view does.
    void nudge(float x, float y, const QString &actionKey, void (RZPDFDocDisplay::*scroll)());
    // Shows the guides the nudged selection meets for a moment.
    void flashGuides();
    bool hasSelection() const;
    // Enlarges the one selected picture to fill the editing page.
    void expandImage();
    // Crop, Adjust, Resample or Make Transparent on the one selected picture.
    void openImageTool(ImageToolDialog::Tool tool);
    void chooseColor(bool fill);
    void placeFromFile(bool stamp);
    // Asks on a sheet, then resets every field of the document.
    void resetForm();
    void report(const std::optional<QString> &error);

    RZPDFDocDisplay &m_display;
    PageViewContext &m_context;
    MouseDispatch &m_dispatch;
    std::function<void()> m_changed;
    ObjectEditCommands m_commands;
    QList<QAction *> m_selectionActions;
    QList<QAction *> m_pageActions;
    QAction *m_unlockAll = nullptr;
    QAction *m_wrap = nullptr;
    QAction *m_expandImage = nullptr;
    QList<QAction *> m_imageTools;
    QList<QAction *> m_items;
    QAction *m_noFill = nullptr;
    // The Line Width submenu's choices, after No Fill.
    QList<QAction *> m_widths;
    // The Align and Distribute submenus, after the restacking items.
    QList<QAction *> m_aligns;
    QList<QAction *> m_distributes;
    // Counts the flashes of guides: only the last one's timer ends its flash.
    int m_flashes = 0;
};
