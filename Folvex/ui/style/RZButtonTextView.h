#pragma once

#include <QLabel>

// A label that acts like a button while its text can be neither selected nor edited: a press
// emits clicked() and does nothing else; otherwise it behaves as a label.
class RZButtonTextView : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
