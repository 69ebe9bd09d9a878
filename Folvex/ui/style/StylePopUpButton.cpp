#include "ui/style/StylePopUpButton.h"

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
    return action->isSeparator() || !action->data().isValid() ? -1 : action->data().toInt();
}

QAction *StylePopUpButton::actionForTag(int tag) const
{
    for (QAction *action : m_menu->actions())
        if (tagOf(action) == tag)
            return action;
    return nullptr;
}

QAction *StylePopUpButton::addItem(const QString &title, int tag, const QPixmap &picture)
{
    QAction *action = m_menu->addAction(QIcon(picture), title);
    action->setData(tag);
    action->setCheckable(true);
    return action;
}

#include "moc_StylePopUpButton.cpp"
