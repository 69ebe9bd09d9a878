#include "ui/text/RZTextView.h"

#include "model/imprints/text/TextEditSession.h"

#include <QClipboard>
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
    m_session->paint(painter, m_caretShown && hasFocus());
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
                                      {Qt::Key_Return, Key::Return},       {Qt::Key_Enter, Key::KeypadEnter}};
    if (event->matches(QKeySequence::Undo)) {
        m_session->undo();
    } else if (event->matches(QKeySequence::Paste)) {
        m_session->paste(QGuiApplication::clipboard()->text());
    } else if (const auto found = keys.constFind(event->key()); found != keys.cend()) {
        m_session->key(*found, event->modifiers() & Qt::ShiftModifier);
    } else if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        m_session->insertText(event->text());
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    update();
}

void RZTextView::inputMethodEvent(QInputMethodEvent *event)
{
    if (m_session && !event->commitString().isEmpty())
        m_session->insertText(event->commitString());
    event->accept();
    update();
}

QVariant RZTextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (m_session && query == Qt::ImCursorRectangle)
        return m_toView.map(m_session->caretPath()).boundingRect();
    return QWidget::inputMethodQuery(query);
}

void RZTextView::mousePressEvent(QMouseEvent *event)
{
    if (!m_session)
        return;
    m_session->click(toImprint(event->position()), 1, event->modifiers() & Qt::ShiftModifier);
    update();
}

void RZTextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_session)
        return;
    m_session->click(toImprint(event->position()), 2);
    update();
}

void RZTextView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_session || !(event->buttons() & Qt::LeftButton))
        return;
    m_session->click(toImprint(event->position()), 1, true);
    update();
}
