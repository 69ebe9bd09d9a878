#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class FineSelectionTool;
class MouseDispatch;
class ObjectEditCommands;
class QAction;
class QActionGroup;
class QMenu;
class QWidget;
class RZPDFDocDisplay;
class RZPDFDocument;
class RZPDFPage;

// The Edit and Tools commands of a page view, as actions its window's menus show: Undo and Redo
// named after their step, Cut, Copy, Paste, Delete and Select All, and one checkable action per
// tool with its key. A text field being typed in takes the clipboard commands; otherwise the view
// acts on its own selection. A menu asks for the state as it opens; while closed every command
// stays enabled, so that its key reaches the view, which checks the state itself. Main thread.
class PageViewCommands : public QObject
{
    Q_OBJECT
public:
    struct Actions
    {
        QAction *undo, *redo, *cut, *copy, *paste, *deleteSelection, *selectAll;
    };

    // `changed` redraws the selection after a command; `objects` add and remove page objects.
    PageViewCommands(RZPDFDocDisplay &display, MouseDispatch &dispatch, FineSelectionTool &fine,
                     ObjectEditCommands &objects, std::function<void()> changed);

    const Actions &actions() const { return m_actions; }
    QActionGroup *tools() const { return m_tools; }
    // Enables, names and checks the commands as the view's state allows.
    void updateActions();
    // Every command enabled again (a menu closed).
    void enableActions();

    // Put the commands into the Edit and the Tools menu; without commands (a window that shows
    // no document) the same items show disabled.
    static void addEditItems(QMenu *edit, PageViewCommands *commands);
    static void addToolItems(QMenu *tools, PageViewCommands *commands);

    // "Undo Move" for the step named "FolvexMenuMove"; the verb alone for an unnamed step.
    static QString undoTitle(const QString &verb, const QString &actionName);

    // Deletes the selected page objects (or the fine selection's object) as one "Delete" step;
    // the Edit menu and the context menu both call it.
    void deleteSelection();
    bool canDelete() const;
    // Copies the selected page objects and takes them off the page as one "Cut" step.
    void cut();
    bool canCut() const;
    // What Paste does when the view itself has the keyboard.
    void setPaste(std::function<void()> paste) { m_paste = std::move(paste); }
    // The clipboard holds page objects or something the view takes.
    bool canPaste() const;
    // A text field of the window has the keyboard: the edit commands go to it.
    bool isTyping() const { return textField() != nullptr; }

private:
    QList<QAction *> editActions() const;
    void makeEditActions();
    void makeToolActions();
    QAction *add(const QString &title, const QList<QKeySequence> &keys, std::function<void()> command);
    // The text field of the window being typed in (an in-place editor, a sidebar field); none
    // when the view itself has the keyboard.
    QWidget *textField() const;
    // Sends the field the key of the standard command, as if it was typed.
    static void sendKey(QWidget *field, QKeySequence::StandardKey key);
    void undoStep(bool redo);
    // Selected page text, else the selected page objects, go onto the clipboard; false when
    // nothing did.
    bool copy();
    void selectAll();
    bool canCopy() const;
    // A Select Rectangle marquee is drawn.
    bool hasCopyableRectangle() const;
    // The edited page when some of its selected objects can be copied; none otherwise.
    std::shared_ptr<RZPDFPage> copyablePage() const;
    bool canSelectAll() const;

    RZPDFDocDisplay &m_display;
    MouseDispatch &m_dispatch;
    FineSelectionTool &m_fine;
    ObjectEditCommands &m_objects;
    std::function<void()> m_changed;
    std::function<void()> m_paste;
    Actions m_actions{};
    QActionGroup *m_tools;
};
