#pragma once

#include <QPointer>
#include <QTransform>
#include <QWidget>

class TextEditSession;

// The in-place editor of a text box: a thin widget over an editing session. It paints the
// session through a transform from imprint space to its own pixels (which carries the page's
// zoom and the box's turn or mirroring through the session) and feeds keys, input-method text
// and clicks to it, and copies, cuts and selects all of it with the usual keys. Keypad Enter and
// Control-period end the editing. What it paints comes from the routine that renders the saved
// text. The Menu key and Shift+F10 ask for the page view's context menu at the caret, a
// secondary click at the pointer, leaving the caret and selection the menu's commands act on.
class RZTextView : public QWidget
{
    Q_OBJECT
public:
    RZTextView(TextEditSession *session, QWidget *parent = nullptr);

    // Imprint space (y up) to this widget's pixels.
    void setImprintToView(const QTransform &transform);
    const QTransform &imprintToView() const { return m_toView; }
    void setCaretShown(bool shown);

signals:
    // Keypad Enter or Control-period: the user is done with the box.
    void editingEnded();
    // The context menu asked for, to open at `globalPosition`.
    void contextMenuAsked(QPoint globalPosition);

protected:
    // The editing keys are the view's own, ahead of the window's shortcuts for the same keys.
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QPointF toImprint(QPointF viewPoint) const { return m_toView.inverted().map(viewPoint); }
    // Below the caret, on the screen.
    QPoint caretOnScreen() const;

    QPointer<TextEditSession> m_session;
    QTransform m_toView;
    bool m_caretShown = true;
};
