/*
 * Turns mouse presses on a checkable button into tool choices. Single and double clicks both go
 * through press(), which asks PressHoldMenu about the menu, updates the lock, checks the button
 * and then emits chosen(). A release ends the hold, and painting reads the check state, the lock
 * and whether the window is active.
 */
#include "ui/window/ToolButton.h"

#include <QAction>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace {

std::chrono::milliseconds monotonicNow()
{
    // One clock for all buttons, started at the first call; the times count from then.
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return std::chrono::milliseconds(clock.elapsed());
}

} // namespace

ToolButton::ToolButton(int tag, const QString &title, const ToolLock &lock, std::function<bool()> keepToolsSelected,
                       QWidget *parent)
    : QToolButton(parent), m_tag(tag), m_lock(lock), m_keepToolsSelected(std::move(keepToolsSelected)),
      m_pressHold(&monotonicNow)
{
    setText(title);
    setToolTip(title);
    setCheckable(true);
    setAutoRaise(true);
    // Clicking a tool leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setInterval(PressHoldMenu::holdTime);
    connect(&m_holdTimer, &QTimer::timeout, this, [this] {
        if (m_pressHold.menuDue())
            popupMenu();
    });
}

void ToolButton::setHoldMenu(QMenu *menu)
{
    m_holdMenu = menu;
    connect(menu, &QMenu::triggered, this, [this](QAction *item) {
        // An item without an image keeps the button's.
        if (!item->icon().isNull())
            setIcon(item->icon());
    });
}

void ToolButton::setChosen(bool on)
{
    // A button already on returns here too, so choosing it again leaves its lock untouched.
    if (on == isChecked())
        return;
    if (!on)
        m_lock.setState(false, nullptr, false);
    setChecked(on);
}

void ToolButton::setSecondStateActive(bool active)
{
    m_lock.setSecondStateActive(active);
    update();
}

void ToolButton::mousePressEvent(QMouseEvent *event)
{
    // The base class is not called, so QToolButton's own toggling does not run and press() alone
    // decides the check state.
    press(event, 1);
}

void ToolButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends this in place of the second press, so a double click emits chosen() twice, first
    // with a count of 1 and then of 2.
    press(event, 2);
}

void ToolButton::press(QMouseEvent *event, int clickCount)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    // Read before setChecked() below, since the menu's answer depends on whether the tool was
    // already on.
    const bool wasOn = isChecked();
    if (m_holdMenu) {
        switch (m_pressHold.press(wasOn, clickCount)) {
        case PressHoldMenu::Answer::openMenu:
            // Queued, so the lock, the check state and chosen() are dealt with before the menu
            // pops up.
            QMetaObject::invokeMethod(this, &ToolButton::popupMenu, Qt::QueuedConnection);
            break;
        case PressHoldMenu::Answer::waitForHold:
            m_holdTimer.start();
            break;
        case PressHoldMenu::Answer::track:
            break;
        }
    }
    const ToolLock::Click click{ToolLock::Click::Kind::press, true, clickCount};
    m_lock.setState(true, &click, m_keepToolsSelected());
    setChecked(true);
    update();
    // The lock has taken in this click by now, so its second state is current: tag 5 emits 5, or
    // 1005 with the second state on.
    Q_EMIT chosen(m_tag + (m_lock.allowsSecondState() && m_lock.secondStateActive() ? 1000 : 0));
}

void ToolButton::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressHold.release();
    // Without this a short click would still open the menu when the hold time runs out.
    m_holdTimer.stop();
    event->accept();
}

void ToolButton::popupMenu()
{
    if (m_holdMenu)
        m_holdMenu->popup(mapToGlobal(QPoint(0, height())));
}

void ToolButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        update();
}

void ToolButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const bool dimmed = window() && !window()->isActiveWindow();
    if (isChecked()) {
        // The chosen tool's background: stronger when locked, half strength in a window in the
        // background.
        QColor background = palette().color(QPalette::Highlight);
        background.setAlphaF(m_lock.isLocked() ? 0.75 : 0.45);
        painter.setOpacity(dimmed ? 0.5 : 1.0);
        painter.fillRect(rect().adjusted(1, 1, -1, -1), background);
        // Only the background is dimmed; the icon is drawn at full strength.
        painter.setOpacity(1.0);
        // Cleared so that the style does not draw its own checked look over the fill.
        option.state &= ~(QStyle::State_On | QStyle::State_Sunken);
    }
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    // The second state is marked on the picture's corner.
    if (m_lock.secondStateActive())
        painter.drawText(rect().adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("+"));
}
