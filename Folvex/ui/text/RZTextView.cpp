/*
 * Translates widget events into calls on the editing session and paints that session through
 * m_toView. Pointer positions take the inverse of the same transform, so painting, clicks and the
 * caret's place agree as long as setImprintToView() is kept current. The session isn't owned: a
 * guarded pointer holds it, and the handlers do without it once it is gone. Ending the editing and
 * opening the context menu are only signalled and left to the receiver.
 */
#include "ui/text/RZTextView.h"

#include "model/imprints/text/TextEditSession.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>

RZTextView::RZTextView(TextEditSession *session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setCursor(Qt::IBeamCursor);
    connect(session, &TextEditSession::textWasEdited, this, qOverload<>(&QWidget::update));
}

void RZTextView::setImprintToView(const QTransform &transform)
{
    m_toView = transform;
    update();
}

void RZTextView::setCaretShown(bool shown)
{
    m_caretShown = shown;
    update();
}

void RZTextView::paintEvent(QPaintEvent *)
{
    if (!m_session)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Turned text runs vertically on screen: place its glyphs between pixels there too.
    painter.setRenderHint(QPainter::VerticalSubpixelPositioning);
    painter.setTransform(m_toView);
    // The caret needs both the switch and the keyboard focus, so it disappears while another
    // widget has the focus.
    m_session->paint(painter, m_caretShown && hasFocus());
}

namespace {

// Qt reports the keypad's key as Key_Enter and the main one as Key_Return, so Return still reaches
// the session as a key.
bool endsEditing(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Enter
        || (event.key() == Qt::Key_Period && (event.modifiers() & Qt::ControlModifier));
}

bool isEditingShortcut(const QKeyEvent &event)
{
    for (const auto key : {QKeySequence::Undo, QKeySequence::Paste, QKeySequence::Copy, QKeySequence::Cut,
                           QKeySequence::SelectAll})
        if (event.matches(key))
            return true;
    // Erasing too, which the window's Delete command would take.
    return event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete || endsEditing(event);
}

// The selection's paragraphs as lines of plain text.
QString plainText(QString text)
{
    // Qt marks paragraph and line breaks in selected text with U+2029 and U+2028, which other
    // programs may not show as line breaks.
    return text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
}

} // namespace

bool RZTextView::event(QEvent *event)
{
    // Accepting the override makes Qt deliver the key as an ordinary key press instead of
    // triggering a shortcut, so keyPressEvent() gets it next. Keys listed in isEditingShortcut()
    // but not handled there would be lost to the window's commands.
    if (event->type() == QEvent::ShortcutOverride && isEditingShortcut(*static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void RZTextView::keyPressEvent(QKeyEvent *event)
{
    if (!m_session)
        return;
    using Key = TextEditSession::Key;
    static const QHash<int, Key> keys{{Qt::Key_Left, Key::Left},           {Qt::Key_Right, Key::Right},
                                      {Qt::Key_Up, Key::Up},               {Qt::Key_Down, Key::Down},
                                      {Qt::Key_Home, Key::Home},           {Qt::Key_End, Key::End},
                                      {Qt::Key_Backspace, Key::Backspace}, {Qt::Key_Delete, Key::Delete},
                                      {Qt::Key_Return, Key::Return}};
    // Ending and the menu keys are tested before anything that edits, and return without touching
    // the session.
    if (endsEditing(*event)) {
        Q_EMIT editingEnded();
        return;
    }
    if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        Q_EMIT contextMenuAsked(caretOnScreen());
        return;
    }
    if (event->matches(QKeySequence::Undo)) {
        m_session->undo();
    } else if (event->matches(QKeySequence::Paste)) {
        m_session->paste(QGuiApplication::clipboard()->text());
    } else if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        // With nothing selected the clipboard keeps its contents rather than being emptied.
        if (!m_session->selectedText().isEmpty())
            QGuiApplication::clipboard()->setText(plainText(m_session->selectedText()));
        // Cutting is a copy followed by replacing the selection with empty text.
        if (event->matches(QKeySequence::Cut))
            m_session->insertText(QString());
    } else if (event->matches(QKeySequence::SelectAll)) {
        m_session->selectAll();
    } else if (const auto found = keys.constFind(event->key()); found != keys.cend()) {
        // Shift is passed along as a flag, so one table serves both moving the caret and extending
        // the selection.
        m_session->key(*found, event->modifiers() & Qt::ShiftModifier);
    } else if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        // Only text that starts with a printable character is typed in; control characters, such
        // as those from Control with a letter, fall through to the base class.
        m_session->insertText(event->text());
    } else {
        // The base class leaves the key unaccepted, so a parent widget can still handle it.
        QWidget::keyPressEvent(event);
        return;
    }
    update();
}

void RZTextView::inputMethodEvent(QInputMethodEvent *event)
{
    // Only committed text reaches the session; text still being composed is not shown here.
    if (m_session && !event->commitString().isEmpty())
        m_session->insertText(event->commitString());
    event->accept();
    update();
}

QVariant RZTextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Tells the input method where the caret is in widget pixels, so that its candidate window can
    // open beside it.
    if (m_session && query == Qt::ImCursorRectangle)
        return m_toView.map(m_session->caretLine()).boundingRect();
    return QWidget::inputMethodQuery(query);
}

void RZTextView::mousePressEvent(QMouseEvent *event)
{
    // A secondary click opens the menu for the selection as it is.
    if (!m_session || event->button() != Qt::LeftButton)
        return;
    m_session->click(toImprint(event->position()), 1, event->modifiers() & Qt::ShiftModifier);
    update();
}

void RZTextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_session || event->button() != Qt::LeftButton)
        return;
    m_session->click(toImprint(event->position()), 2);
    update();
}

void RZTextView::mouseMoveEvent(QMouseEvent *event)
{
    // Without mouse tracking, moves arrive only while a button is held; the test keeps drags with
    // other buttons from changing the selection.
    if (!m_session || !(event->buttons() & Qt::LeftButton))
        return;
    // A drag is a single click that extends, as with Shift held, so the selection runs from where
    // the press put the caret to the pointer.
    m_session->click(toImprint(event->position()), 1, true);
    update();
}

void RZTextView::contextMenuEvent(QContextMenuEvent *event)
{
    // The Menu key's own press opened it already (some platforms send this as well).
    if (event->reason() == QContextMenuEvent::Mouse)
        Q_EMIT contextMenuAsked(event->globalPos());
}

QPoint RZTextView::caretOnScreen() const
{
    // The mapped rectangle has y down, so its bottom is the caret's lower end on screen even for
    // turned text. Without a session the widget's own lower left corner is used.
    const QRectF caret = m_session ? m_toView.map(m_session->caretLine()).boundingRect() : QRectF(rect());
    return mapToGlobal(QPointF(caret.left(), caret.bottom()).toPoint());
}
