#pragma once

#include <QPointer>
#include <QToolButton>

class QAction;
class QBPreferencesManager;
class QMenu;

// The highlight colour button of the editing bar: its left end, 28 points wide, marks the
// selected text in the colour used last; a press further right opens the colour menu. A press
// that leaves the left end before it is released does nothing. The menu's markups are chosen
// like its colours; its remove command (when given) only runs. Main thread.
class HighlightPopUpButton : public QToolButton
{
    Q_OBJECT
public:
    static constexpr int pushAreaWidth = 28;

    HighlightPopUpButton(QBPreferencesManager &preferences, QWidget *parent = nullptr, QAction *remove = nullptr);

    // The colour with the index becomes the one used last.
    void setToColorWithIndex(int index);
    QAction *selectedItem() const { return m_last; }
    QMenu *colorMenu() const { return m_menu; }

Q_SIGNALS:
    // A colour was chosen from the menu or again from the left end.
    void highlightChosen();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    static bool inPushArea(const QPoint &point);
    void choose(QAction *item);

    QMenu *m_menu;
    QPointer<QAction> m_last;
    bool m_mouseDownInside = false;
};
