/*
 * Either saves synchronously and returns null, or returns a sheet that is still open, in which
 * case the chosen answer runs later from the click handler.
 */
#include "ui/window/RequiredFieldsCheck.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"

#include <QMessageBox>
#include <QPushButton>

QMessageBox *RequiredFieldsCheck::run(QWidget *window, const RZPDFDocument &document, Answers answers)
{
    const auto unfilled = document.formFieldRequiredAndNotFilled();
    if (!unfilled) {
        answers.save();
        return nullptr;
    }
    // Looked up now and kept as a number, so the click handler needs neither the document nor the
    // field.
    const qint64 page = document.pageIndexOfImprint(*unfilled);
    auto *sheet = new QMessageBox(QMessageBox::Warning, tr("Save"),
                                  tr("This document has form fields that are required but not yet filled."),
                                  QMessageBox::NoButton, window);
    sheet->setInformativeText(tr("The first field not filled is named: ") + unfilled->fieldName().value_or(QString()));
    QPushButton *save = sheet->addButton(tr("Save"), QMessageBox::AcceptRole);
    QPushButton *goToPage = sheet->addButton(tr("Go to Page"), QMessageBox::ActionRole);
    sheet->addButton(QMessageBox::Cancel);
    sheet->setDefaultButton(save);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // Cancel matches neither branch and runs nothing. A negative page makes Go to Page just close
    // the sheet.
    QObject::connect(sheet, &QMessageBox::buttonClicked, sheet,
                     [sheet, save, goToPage, page, answers = std::move(answers)](QAbstractButton *button) {
                         if (button == save)
                             answers.saveAs();
                         else if (button == goToPage && page >= 0)
                             answers.goToPage(page);
                     });
    // Does not wait for an answer. The sheet deletes itself on closing, so the returned pointer is
    // good only until then.
    sheet->open();
    return sheet;
}
