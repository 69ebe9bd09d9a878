#pragma once

#include "model/view/GotoPageNumberFormatter.h"

#include <QDialog>

class QLabel;
class QLineEdit;

// The sheet in which the user types the number of the page to show. It opens with the page in
// view; OK takes only what the formatter accepts: anything else beeps, says why and leaves the
// sheet up. Ends with 1 for OK, 0 for Cancel. Main thread.
class RZGotoPageNumberWindowController : public QDialog
{
    Q_OBJECT
public:
    RZGotoPageNumberWindowController(qint64 pageNumber, qint64 pageNumbers, QWidget *parent = nullptr);

    // The one-based page number of the last accepted OK (the starting page until then).
    qint64 pageNumber() const { return m_pageNumber; }
    qint64 pageNumbers() const { return m_formatter.pageNumbers(); }
    QLineEdit *pageNumberField() const { return m_field; }

    void okClicked();
    void cancelClicked();

private:
    GotoPageNumberFormatter m_formatter;
    qint64 m_pageNumber;
    QLineEdit *m_field;
    QLabel *m_refusal;
};
