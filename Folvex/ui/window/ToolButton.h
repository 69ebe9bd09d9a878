#pragma once

#include "model/controls/PressHoldMenu.h"
#include "model/controls/ToolLock.h"

#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <functional>

class QMenu;

// A tool's button in the editing bar. A press chooses the tool (a double click locks it or, on a
// button with a second state, switches that on); a button with a menu opens it when held, or at
// once when the tool was already on. While the window is not active the chosen tool's background
// is drawn at half strength. Main thread.
class ToolButton : public QToolButton
{
    Q_OBJECT
public:
    ToolButton(int tag, const QString &title, const ToolLock &lock, std::function<bool()> keepToolsSelected,
               QWidget *parent = nullptr);

    int tag() const { return m_tag; }
    const ToolLock &lock() const { return m_lock; }
    // The menu a held press opens; its chosen item's icon becomes the button's.
    void setHoldMenu(QMenu *menu);
    // Shown on or off; turning off clears the lock and the second state.
    void setChosen(bool on);
    void setSecondStateActive(bool active);

Q_SIGNALS:
    // The user chose the tool: its tag, plus 1000 for its second state.
    void chosen(int paletteState);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void press(QMouseEvent *event, int clickCount);
    void popupMenu();

    int m_tag;
    ToolLock m_lock;
    std::function<bool()> m_keepToolsSelected;
    PressHoldMenu m_pressHold;
    QTimer m_holdTimer;
    QPointer<QMenu> m_holdMenu;
};
