/*
 * An event filter that compares key events on a view with the shortcuts of the view's own actions.
 * A match is claimed at the ShortcutOverride stage, and the KeyPress that follows triggers the
 * action.
 */
#include "ui/sidebar/PaneKeys.h"

#include <QAction>
#include <QKeyEvent>
#include <QWidget>

namespace {

QAction *actionForKey(const QWidget *view, const QKeyEvent *key)
{
    const QKeySequence typed(key->keyCombination());
    for (QAction *action : view->actions())
        if (action->shortcuts().contains(typed))
            return action;
    return nullptr;
}

} // namespace

PaneKeys::PaneKeys(QWidget *view) : QObject(view) {}

void PaneKeys::install(QWidget *view)
{
    // The view is the filter's parent and deletes it.
    view->installEventFilter(new PaneKeys(view));
}

bool PaneKeys::eventFilter(QObject *watched, QEvent *event)
{
    auto *view = qobject_cast<QWidget *>(watched);
    if (!view || (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress))
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    QAction *action = actionForKey(view, key);
    if (!action)
        return QObject::eventFilter(watched, event);
    // Taken from the shortcuts, the key comes back as a key press: the pane runs its action.
    event->accept();
    if (event->type() == QEvent::KeyPress)
        action->trigger();
    // Stops the view's own key handling at both stages; only the KeyPress runs the action.
    return true;
}
