#pragma once

#include <QDialog>

class QDialogButtonBox;
class QDoubleSpinBox;

// The custom line width: a width of 0 to 144 points, typed or stepped; OK stays disabled while
// the text is not such a width.
class StrokeWidthDialog : public QDialog
{
    Q_OBJECT

public:
    StrokeWidthDialog(double width, QWidget *parent = nullptr);

    double strokeWidthF() const;
    QDoubleSpinBox *field() const { return m_field; }
    bool isAcceptable() const;

private:
    QDoubleSpinBox *m_field;
    QDialogButtonBox *m_buttons;
};
