/*
 * Creates the find actions of one document window from a single table, which also drives the menu.
 * Triggering an action sends its tag to performAltFindPanelAction, and the find window is created
 * on the way if there is none yet.
 */
#include "ui/find/FindCommands.h"

#include <QAction>
#include <QMenu>

namespace {

// One row per command. The member pointer names the Actions field to fill, and the title stays
// untranslated until tr() is called on it.
struct Item
{
    QAction *FindCommands::Actions::*action;
    const char *title;
    QKeyCombination key;
    int tag;
};

using A = FindCommands::Actions;
using Tag = RZFindWindowController::Tag;
// The row order is the menu order.
const Item kItems[] = {
    {&A::find, QT_TRANSLATE_NOOP("FindCommands", "Find…"), Qt::CTRL | Qt::Key_F, Tag::showFind},
    {&A::useSelection, QT_TRANSLATE_NOOP("FindCommands", "Use Selection for Find"), Qt::CTRL | Qt::Key_E,
     Tag::useSelection},
    {&A::findNext, QT_TRANSLATE_NOOP("FindCommands", "Find Next"), Qt::CTRL | Qt::Key_G, Tag::nextResult},
    {&A::findPrevious, QT_TRANSLATE_NOOP("FindCommands", "Find Previous"), Qt::CTRL | Qt::SHIFT | Qt::Key_G,
     Tag::previousResult},
};

} // namespace

FindCommands::FindCommands(QWidget *documentWindow, std::shared_ptr<RZPDFDocument> document,
                           RZFindWindowController::Hooks hooks)
    : QObject(documentWindow), m_documentWindow(documentWindow), m_document(std::move(document)),
      m_hooks(std::move(hooks))
{
    for (const Item &item : kItems) {
        auto *action = new QAction(tr(item.title), this);
        action->setShortcut(QKeySequence(item.key));
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this,
                [this, tag = item.tag] { findWindowController().performAltFindPanelAction(tag); });
        // Adding the action to the window makes its shortcut work without any menu holding it.
        m_documentWindow->addAction(action);
        m_actions.*item.action = action;
    }
}

// m_findWindow is a QPointer, so it turns null if the window is destroyed and the next call builds
// a new one.
RZFindWindowController &FindCommands::findWindowController()
{
    if (!m_findWindow) {
        m_findWindow = new RZFindWindowController(m_documentWindow, m_hooks);
        m_findWindow->setDocument(m_document);
        // Find Next and Previous reach it from the find window too.
        m_findWindow->addActions({m_actions.findNext, m_actions.findPrevious});
    }
    return *m_findWindow;
}

// Without commands the entries are plain disabled placeholders that carry no shortcut.
void FindCommands::addToMenu(QMenu *edit, FindCommands *commands)
{
    QMenu *find = edit->addMenu(tr("Find"));
    for (const Item &item : kItems) {
        if (commands)
            find->addAction(commands->m_actions.*item.action);
        else
            find->addAction(tr(item.title))->setEnabled(false);
    }
}
