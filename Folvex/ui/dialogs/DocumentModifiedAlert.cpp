/*
 * Builds a two-button warning and turns the way it closes into one yes or no signal.
 */
#include "ui/dialogs/DocumentModifiedAlert.h"

#include <QPushButton>

DocumentModifiedAlert::DocumentModifiedAlert(QWidget *window)
    : QMessageBox(QMessageBox::Warning, tr("Document was modified"), tr("Document was modified"), QMessageBox::NoButton,
                  window)
{
    setInformativeText(tr("This document has unsaved changes and it was just modified by another application. Would "
                          "you like to discard your changes and load the new version?"));
    m_loadNewVersion = addButton(tr("Load New Version"), QMessageBox::AcceptRole);
    // Return picks the default button, so it keeps the unsaved changes.
    setDefaultButton(addButton(tr("Cancel"), QMessageBox::RejectRole));
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing the alert with Escape counts as Cancel and answers false.
    connect(this, &QMessageBox::finished, this, [this] { Q_EMIT answered(clickedButton() == m_loadNewVersion); });
}
