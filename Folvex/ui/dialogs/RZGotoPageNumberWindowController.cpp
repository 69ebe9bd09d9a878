/*
 * Asks for a page number and ends with OK only when the formatter accepts the text. okClicked
 * either stores the number and closes the dialog, or shows the refusal label and readies the field
 * for another try. The label, the refusal and the formatter share the page count given to the
 * constructor.
 */
#include "ui/dialogs/RZGotoPageNumberWindowController.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RZGotoPageNumberWindowController::RZGotoPageNumberWindowController(qint64 pageNumber, qint64 pageNumbers,
                                                                   QWidget *parent)
    : QDialog(parent), m_formatter(pageNumbers), m_pageNumber(pageNumber), m_field(new QLineEdit(this)),
      m_refusal(new QLabel(this))
{
    setWindowTitle(tr("Go to Page"));
    m_field->setText(QString::number(pageNumber));
    // Selected so that typing replaces the number at once.
    m_field->selectAll();
    m_refusal->setVisible(false);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &RZGotoPageNumberWindowController::okClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &RZGotoPageNumberWindowController::cancelClicked);
    // textEdited reports the user's typing, so the refusal goes away as soon as the text is
    // corrected.
    connect(m_field, &QLineEdit::textEdited, m_refusal, &QLabel::hide);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Page (1 to %1):").arg(pageNumbers), this));
    layout->addWidget(m_field);
    layout->addWidget(m_refusal);
    layout->addWidget(buttons);
}

void RZGotoPageNumberWindowController::okClicked()
{
    const std::optional<qint64> number = m_formatter.pageNumberFor(m_field->text());
    if (!number) {
        QApplication::beep();
        m_refusal->setText(tr("Type a whole page number from 1 to %1.").arg(pageNumbers()));
        m_refusal->setVisible(true);
        m_field->selectAll();
        m_field->setFocus();
        return;
    }
    // Stored before done, because done emits finished and a handler may read pageNumber().
    m_pageNumber = *number;
    done(1);
}

void RZGotoPageNumberWindowController::cancelClicked()
{
    // m_pageNumber is left alone, so a cancelled dialog still gives the starting page.
    done(0);
}
