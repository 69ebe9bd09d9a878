/*
 * Turns a press on a label without selectable or editable text into clicked(), provided something
 * is connected to that signal; otherwise the press takes QLabel's ordinary path.
 */
#include "ui/style/RZButtonTextView.h"

#include <QMetaMethod>
#include <QMouseEvent>

void RZButtonTextView::mousePressEvent(QMouseEvent *event)
{
    const auto selectable = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    if (isEnabled() && !(textInteractionFlags() & selectable) && isSignalConnected(QMetaMethod::fromSignal(&RZButtonTextView::clicked))) {
        emit clicked();
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

#include "moc_RZButtonTextView.cpp"
