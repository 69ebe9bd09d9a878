#pragma once

#include <QFrame>

class QLineEdit;

// Correct Recognized Text…: a small popup under a recognised word holding its text to mend,
// with Apply and Cancel. Apply (or Return) hands on the text; Cancel, Escape or a click
// elsewhere close it with nothing done. Deletes itself once closed. Main thread.
class OcrCorrectionPopup : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 150;

    OcrCorrectionPopup(const QString &text, QWidget *parent);

    // Shows it below `anchor` (global coordinates), as wide as the anchor and never narrower
    // than kMinimumWidth.
    void showBelow(const QRect &anchor);
    QLineEdit *field() const { return m_field; }

signals:
    void applied(const QString &text);

private:
    QLineEdit *m_field;
};
