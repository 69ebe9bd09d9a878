#pragma once

#include <QRectF>
#include <QWidget>
#include <memory>
#include <optional>

class MouseDispatch;
class QKeyEvent;
class RZPDFDocDisplay;
class RZPDFImprint;

// The keyboard focus on a page object of the page view: the focused form field wears a focus
// ring while the view has the keyboard in the active window. With the text-and-forms tool the
// first form field of the first ten pages takes the focus when a document is shown and when
// Tab brings the keyboard into the view; Tab moves on to the next field (past the last one
// the keyboard leaves the view) and Shift-Tab back to the previous one, opening the field's editor,
// and typing goes into the field with the focus. Losing the active window or changing the tool clears the focus. A transparent layer
// over the viewport, like the selection's; it takes no mouse events. Main thread.
class PageViewFocus : public QWidget
{
    Q_OBJECT
public:
    // The ring's width beyond the object, in screen pixels.
    static constexpr double kRingOutset = 4;

    PageViewFocus(RZPDFDocDisplay &display, const MouseDispatch &dispatch);

    using QWidget::setFocus;
    std::shared_ptr<RZPDFImprint> imprintFocus() const { return m_imprintFocus.lock(); }
    // Gives the object the focus (none clears it) and the keyboard to the view.
    void setFocus(const std::shared_ptr<RZPDFImprint> &imprint);
    // Focuses the next form field after `field` (the first with none) within the first
    // `maxPage` pages; false, with the focus unchanged, when there is none.
    bool focusOnFieldAfter(const std::shared_ptr<RZPDFImprint> &field, qint64 maxPage);
    // With form fields, the text-and-forms tool and no text selection started: the first field
    // of the first ten pages takes the focus.
    void positionCursorToFirstFormField();
    bool hasFocusRingRect() const { return m_hasFocusRingRect; }
    // The ring drawn last, in viewport pixels.
    QRectF focusRingRect() const { return m_focusRingRect; }
    void clearFocusRingIfPresent();
    // Tab (Shift-Tab `backwards`) from the focused field; false when the keyboard leaves the view.
    bool tabPressed(bool backwards);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The focused object's bounds on the viewport, grown by the ring; none without one in sight.
    std::optional<QRectF> ringRect() const;
    bool typeIntoFocusedField(QKeyEvent *key);

    RZPDFDocDisplay &m_display;
    const MouseDispatch &m_dispatch;
    std::weak_ptr<RZPDFImprint> m_imprintFocus;
    bool m_hasFocusRingRect = false;
    QRectF m_focusRingRect;
};
