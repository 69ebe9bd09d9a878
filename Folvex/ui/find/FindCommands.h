#pragma once

#include "ui/find/RZFindWindowController.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QAction;
class QMenu;
class RZPDFDocument;

// The Edit menu's Find items of a document window: Find (Ctrl+F), Use Selection for Find
// (Ctrl+E), Find Next (Ctrl+G) and Find Previous (Shift+Ctrl+G). They reach the window's find
// window, made on first use and living as long as the document window. Main thread.
class FindCommands : public QObject
{
    Q_OBJECT
public:
    struct Actions
    {
        QAction *find, *useSelection, *findNext, *findPrevious;
    };

    FindCommands(QWidget *documentWindow, std::shared_ptr<RZPDFDocument> document,
                 RZFindWindowController::Hooks hooks);

    const Actions &actions() const { return m_actions; }
    RZFindWindowController &findWindowController();
    // The find window when it has been made.
    RZFindWindowController *existingFindWindowController() const { return m_findWindow; }

    // Puts the items into the Edit menu; without commands they show disabled.
    static void addToMenu(QMenu *edit, FindCommands *commands);

private:
    QWidget *m_documentWindow;
    std::shared_ptr<RZPDFDocument> m_document;
    RZFindWindowController::Hooks m_hooks;
    QPointer<RZFindWindowController> m_findWindow;
    Actions m_actions{};
};
