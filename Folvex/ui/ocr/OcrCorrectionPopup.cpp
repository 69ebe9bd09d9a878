/*
 * Builds a one-field popup in which the Return key and the Apply button share one path: Return
 * clicks Apply, the button box accepts, and the handler closes the popup before it emits the text.
 */
#include "ui/ocr/OcrCorrectionPopup.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

OcrCorrectionPopup::OcrCorrectionPopup(const QString &text, QWidget *parent)
    : QFrame(parent, Qt::Popup), m_field(new QLineEdit(text, this))
{
    // Closing only schedules the deletion for the event loop, so the accepted handler can still
    // emit after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_field);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton *apply = buttons->addButton(tr("Apply"), QDialogButtonBox::AcceptRole);
    apply->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Closed first, so that a second Return cannot apply twice.
        const QString corrected = m_field->text();
        close();
        emit applied(corrected);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    connect(m_field, &QLineEdit::returnPressed, apply, &QPushButton::click);
    m_field->selectAll();
}

void OcrCorrectionPopup::showBelow(const QRect &anchor)
{
    setMinimumWidth(std::max(kMinimumWidth, anchor.width()));
    adjustSize();
    // QRect::bottom() is top + height - 1: an anchor at 100 and 20 high has bottom 119, so the
    // popup starts at 120.
    move(anchor.left(), anchor.bottom() + 1);
    show();
    m_field->setFocus();
}

#include "moc_OcrCorrectionPopup.cpp"
