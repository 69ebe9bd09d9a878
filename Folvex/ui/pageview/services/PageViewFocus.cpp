/*
 * Tracks which form field has the keyboard and draws a ring around it, as a transparent widget
 * laid over the display's viewport. The display keeps the real Qt focus; an event filter on it
 * turns Tab, typing and focus changes into moves between fields, presses or opened editors.
 * Painting works out the ring afresh and records the rectangle drawn, which is later used to erase
 * it. A change of document or tool, or a deactivated window, drops the focused field.
 */
#include "ui/pageview/services/PageViewFocus.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/view/editing/FieldFocus.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/PageViewContext.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

PageViewFocus::PageViewFocus(RZPDFDocDisplay &display, const MouseDispatch &dispatch)
    : QWidget(display.viewport()), m_display(display), m_dispatch(dispatch)
{
    // The overlay covers the whole viewport, so clicks must fall through it and it must neither
    // paint a background nor take the keyboard itself.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(display.viewport()->rect());
    display.viewport()->installEventFilter(this);
    display.installEventFilter(this);
    connect(&display, &RZPDFDocDisplay::documentChanged, this, [this] {
        // The old field is dropped first, so a new document without a form field ends up with none
        // focused.
        m_imprintFocus.reset();
        clearFocusRingIfPresent();
        positionCursorToFirstFormField();
    });
    // Fields keep the focus only under the tool that fills them.
    connect(&dispatch.toolState(), &ToolState::changed, this, [this] {
        if (!m_dispatch.toolState().paletteItemFillsFormAndSelectsText()) {
            clearFocusRingIfPresent();
            m_imprintFocus.reset();
        }
    });
    show();
}

void PageViewFocus::setFocus(const std::shared_ptr<RZPDFImprint> &imprint)
{
    // Focusing the same field again changes nothing; null does go through and takes the focus from
    // the current field.
    if (imprint && imprint == imprintFocus())
        return;
    clearFocusRingIfPresent();
    // The display's focus-in event comes back through eventFilter. This reason is not a Tab
    // reason, so it does not start a search for the first field.
    m_display.setFocus(Qt::OtherFocusReason);
    m_imprintFocus = imprint;
    update();
}

bool PageViewFocus::focusOnFieldAfter(const std::shared_ptr<RZPDFImprint> &field, qint64 maxPage)
{
    const auto document = m_display.document();
    const auto next = document ? FieldFocus::fieldAfter(*document, field, maxPage) : nullptr;
    if (next)
        setFocus(next);
    return bool(next);
}

void PageViewFocus::positionCursorToFirstFormField()
{
    const auto document = m_display.document();
    if (const auto first = document ? FieldFocus::firstField(*document, m_dispatch) : nullptr)
        setFocus(first);
}

void PageViewFocus::clearFocusRingIfPresent()
{
    if (!m_hasFocusRingRect)
        return;
    m_hasFocusRingRect = false;
    // Repaints where the ring was last drawn, not where the field is now, since scrolling or
    // zooming may have moved it. The margin takes in the edge of the stroke.
    update(m_focusRingRect.adjusted(-kRingOutset, -kRingOutset, kRingOutset, kRingOutset).toAlignedRect());
}

std::optional<QRectF> PageViewFocus::ringRect() const
{
    const auto focused = imprintFocus();
    const auto document = m_display.document();
    // No focused field, no document and a field not found in the document all come out as a
    // negative index, hence no ring.
    const qint64 index = focused && document ? document->pageIndexOfImprint(*focused) : -1;
    if (index < 0 || !m_display.pagesInSight().contains(index))
        return std::nullopt;
    const QRectF inView = focused->geometry().drawnBounds().translated(m_display.layout().viewRectForPageNo(index).topLeft());
    // The margin is added after the mapping, so the gap around the field stays the same at every
    // zoom.
    return m_display.viewToViewport().mapRect(inView).adjusted(-kRingOutset, -kRingOutset, kRingOutset, kRingOutset);
}

void PageViewFocus::paintEvent(QPaintEvent *)
{
    const std::optional<QRectF> ring = ringRect();
    // The flag records whether a ring is on screen; it is set from what this paint does, so
    // clearFocusRingIfPresent has nothing to erase when none was drawn.
    m_hasFocusRingRect = ring && m_display.hasFocus() && m_display.isActiveWindow();
    if (!m_hasFocusRingRect)
        return;
    m_focusRingRect = *ring;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = palette().color(QPalette::Highlight);
    colour.setAlphaF(0.6f);
    painter.setPen(QPen(colour, kRingOutset - 1));
    // A pen straddles its path, so the path is drawn in by 1.5 on each side to pull the outer part
    // of the stroke back.
    painter.drawRoundedRect(m_focusRingRect.adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
}

bool PageViewFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_display.viewport()) {
        // The overlay is not in a layout and has to follow the viewport's size by hand.
        if (event->type() == QEvent::Resize)
            setGeometry(m_display.viewport()->rect());
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Shortcuts are left to the display. Shift is not in the mask, so capitals still count as
        // typing and Shift+Tab arrives as Backtab.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            break;
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return tabPressed(key->key() == Qt::Key_Backtab);
        if (!key->text().isEmpty() && key->text().at(0).isPrint())
            return typeIntoFocusedField(key);
        break;
    }
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Entering by keyboard starts at the first field, unless one is already focused; a click
        // or a call from code does not.
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && !imprintFocus())
            positionCursorToFirstFormField();
        update();
        break;
    }
    case QEvent::FocusOut:
        update();
        break;
    case QEvent::WindowDeactivate:
        // The focused object is forgotten with the active window.
        clearFocusRingIfPresent();
        m_imprintFocus.reset();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool PageViewFocus::tabPressed(bool backwards)
{
    const auto document = m_display.document();
    // The answer has three cases: no value means Tab is not handled here and goes on to the
    // display, a value holding null means the fields are used up, and otherwise it is the field to
    // go to.
    const auto next = document ? FieldFocus::afterTab(*document, m_dispatch, imprintFocus(), backwards) : std::nullopt;
    if (!next)
        return false;
    if (*next) {
        FieldFocus::giveFocus(m_dispatch.context(), *next);
        return true;
    }
    // Past the last field the edit ends and the keyboard moves on to the next widget.
    m_dispatch.context().resignViews();
    clearFocusRingIfPresent();
    m_imprintFocus.reset();
    return false;
}

bool PageViewFocus::typeIntoFocusedField(QKeyEvent *key)
{
    // A button is tried first, since a printable key such as Space presses it and there is nothing
    // to type into.
    if (FieldFocus::pressButton(m_dispatch.context(), m_dispatch, imprintFocus()))
        return true;
    if (!FieldFocus::openForTyping(m_dispatch.context(), m_dispatch, imprintFocus()))
        return false;
    // The editor that opened takes the key that opened it.
    QWidget *editor = QApplication::focusWidget();
    // If the focus is still on the display, no editor took it; sending the key there would bring
    // it straight back into this filter.
    if (!editor || editor == &m_display)
        return false;
    // The editor gets a copy, and returning true stops the original, so the character is not
    // handled twice.
    QKeyEvent again(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
    QApplication::sendEvent(editor, &again);
    return true;
}
