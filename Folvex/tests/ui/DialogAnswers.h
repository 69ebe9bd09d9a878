#pragma once

#include <QAbstractButton>
#include <QMessageBox>

// Answers a question or alert by clicking its button: false when the box is not there or has no
// such button (a question that did not come, or another box in its place), so that the test
// fails on an assertion of its own instead of crashing on a null button.
inline bool clickAnswer(QMessageBox *box, QMessageBox::StandardButton which)
{
    QAbstractButton *button = box ? box->button(which) : nullptr;
    if (button)
        button->click();
    return button;
}

inline bool clickAnswer(QMessageBox *box, const QString &title)
{
    if (!box)
        return false;
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == title) {
            button->click();
            return true;
        }
    }
    return false;
}
