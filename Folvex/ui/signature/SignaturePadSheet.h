#pragma once

#include <QByteArray>
#include <QWidget>
#include <functional>

class QPushButton;
class QToolButton;
class SignaturePad;
class SimpleColorButton;
class UserDefaults;

// The small popup in which the user writes a signature: the pad, the ink colour, the ink width
// pop-up (remembered across runs), Clear, Cancel, Apply and Sign. The outcome goes to one
// callback: 0 cancelled (no data), 1 apply, 101 apply and sign digitally, each with the pad's
// signature PDF. Apply and Sign are enabled only while the pad holds a signature. Main thread.
class SignaturePadSheet : public QWidget
{
    Q_OBJECT
public:
    enum Outcome { cancel = 0, apply = 1, sign = 101 };
    using Completion = std::function<void(int outcome, const QByteArray &signature)>;

    SignaturePadSheet(UserDefaults &defaults, QWidget *parent = nullptr);

    SignaturePad *pad() const { return m_pad; }
    SimpleColorButton *colorButton() const { return m_color; }
    QToolButton *widthPopUp() const { return m_width; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *signButton() const { return m_sign; }
    double strokeWidth() const;

    // The pad shows `drawing` (a field's present look, a one-page PDF) or is cleared without one.
    void setDrawing(const QByteArray &drawing);
    void setCompletion(Completion completion) { m_completion = std::move(completion); }
    // Chooses width item `tag` (1…5) as the user would, and remembers it.
    void chooseWidth(int tag);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void finish(int outcome);
    void showWidth(double width);

    UserDefaults &m_defaults;
    SignaturePad *m_pad = nullptr;
    SimpleColorButton *m_color = nullptr;
    QToolButton *m_width = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_sign = nullptr;
    Completion m_completion;
};
