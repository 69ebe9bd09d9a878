/*
 * Splits one button in two by pointer position, handling left clicks itself and leaving other
 * buttons to QToolButton. Choosing a menu item remembers it, copies its icon and emits
 * highlightChosen. A full click on the left end triggers the remembered action again, so it takes
 * the same path through choose().
 */
#include "ui/window/HighlightPopUpButton.h"

#include "model/controls/HighlightColors.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/window/HighlightMenu.h"

#include <QMenu>
#include <QMouseEvent>

HighlightPopUpButton::HighlightPopUpButton(QBPreferencesManager &preferences, QWidget *parent, QAction *remove)
    : QToolButton(parent), m_menu(HighlightMenu::make(preferences, this, remove))
{
    setToolTip(tr("Highlight"));
    setFocusPolicy(Qt::NoFocus);
    setMinimumWidth(pushAreaWidth + 14);
    setPopupMode(QToolButton::MenuButtonPopup);
    // Separators carry no data and are passed over. The menu connected its own handler to the
    // colours first, so a chosen colour is already the stored default when choose() emits.
    for (QAction *item : m_menu->actions())
        if (item->data().isValid())
            connect(item, &QAction::triggered, this, [this, item] { choose(item); });
    setToColorWithIndex(HighlightColors::defaultHighlightColorIndex(preferences.userDefaults()));
}

// Takes the index as a position in the menu, so it relies on the colours coming first. No signal
// is emitted, and an index out of range changes nothing.
void HighlightPopUpButton::setToColorWithIndex(int index)
{
    const QList<QAction *> items = m_menu->actions();
    if (index < 0 || index >= items.size())
        return;
    m_last = items[index];
    setIcon(m_last->icon());
}

void HighlightPopUpButton::choose(QAction *item)
{
    m_last = item;
    setIcon(item->icon());
    Q_EMIT highlightChosen();
}

bool HighlightPopUpButton::inPushArea(const QPoint &point)
{
    // Both bounds are inclusive: x 28 still marks text, x 29 opens the menu.
    return point.x() >= 0 && point.x() <= pushAreaWidth && point.y() >= 0 && point.y() <= 24;
}

void HighlightPopUpButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QToolButton::mousePressEvent(event);
    if (!inPushArea(event->position().toPoint())) {
        m_menu->popup(mapToGlobal(QPoint(0, height())));
        return;
    }
    m_mouseDownInside = true;
    setDown(true);
}

void HighlightPopUpButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Looks pressed only while the pointer is over the left end.
    setDown(m_mouseDownInside && inPushArea(event->position().toPoint()));
}

void HighlightPopUpButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QToolButton::mouseReleaseEvent(event);
    const bool inside = m_mouseDownInside && inPushArea(event->position().toPoint());
    m_mouseDownInside = false;
    setDown(false);
    if (inside && m_last)
        m_last->trigger();
}
