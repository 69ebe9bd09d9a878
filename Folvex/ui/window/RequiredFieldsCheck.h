#pragma once

#include <QCoreApplication>
#include <functional>

class QMessageBox;
class QWidget;
class RZPDFDocument;

// Save and Save As from the window look for a required form field without a value first. With
// one, a sheet names it and offers Save (a Save As, so the unfinished form need not replace the
// file), Go to Page (its page) and Cancel; without one the save goes ahead. Main thread.
class RequiredFieldsCheck
{
    Q_DECLARE_TR_FUNCTIONS(RequiredFieldsCheck)
public:
    struct Answers
    {
        std::function<void()> save;
        std::function<void()> saveAs;
        std::function<void(qint64 pageIndex)> goToPage;
    };

    // Runs `answers.save` at once when every required field has a value; otherwise shows the
    // sheet on `window` and answers it when it ends. The sheet is returned (none without one).
    static QMessageBox *run(QWidget *window, const RZPDFDocument &document, Answers answers);
};
