/*
 * Provides the button, its menu and the tag lookup, while subclasses supply the pictures and the
 * state. Subclasses add their items in their own constructors, since addItem() calls the virtual
 * itemPicture(), which is not yet available in this base constructor.
 */
#include "ui/style/StylePopUpButton.h"

#include <QEvent>
#include <QMenu>

StylePopUpButton::StylePopUpButton(const QString &objectName, const QString &toolTip, QSize pictureSize, QWidget *parent)
    : QToolButton(parent), m_menu(new QMenu(this))
{
    setObjectName(objectName);
    setToolTip(toolTip);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(pictureSize);
    setMenu(m_menu);
}

int StylePopUpButton::tagOf(const QAction *action)
{
    // Missing data must not read as 0, which is a real tag.
    return action->isSeparator() || !action->data().isValid() ? -1 : action->data().toInt();
}

QAction *StylePopUpButton::actionForTag(int tag) const
{
    for (QAction *action : m_menu->actions())
        if (tagOf(action) == tag)
            return action;
    return nullptr;
}

QAction *StylePopUpButton::addItem(const QString &title, int tag)
{
    QAction *action = m_menu->addAction(QIcon(itemPicture(tag)), title);
    action->setData(tag);
    action->setCheckable(true);
    return action;
}

void StylePopUpButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    // Tagged items are repainted first; refresh() then redraws the button's own picture, which
    // these icons don't cover.
    for (QAction *action : m_menu->actions())
        if (const int tag = tagOf(action); tag >= 0)
            action->setIcon(QIcon(itemPicture(tag)));
    refresh();
}

#include "moc_StylePopUpButton.cpp"
