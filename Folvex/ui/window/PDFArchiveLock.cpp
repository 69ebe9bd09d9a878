/*
 * Locks a PDF/A document on opening and keeps the Unlock action in step with it. documentOpened()
 * filters by file, lock state, metadata and preference, then locks directly or goes through ask(),
 * whose answer arrives later in the alert's finished signal. The lock state lives in the document,
 * so a change made elsewhere shows in the action only after updateActions().
 */
#include "ui/window/PDFArchiveLock.h"

#include "model/document/RZPDFDocument.h"
#include "model/view/PDFArchiveCheck.h"
#include "platform/QBLogging.h"
#include "services/settings/QBPreferencesManager.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QAction>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

PDFArchiveLock::PDFArchiveLock(QWidget *window, std::shared_ptr<RZPDFDocument> document, QBPreferencesManager &preferences)
    : QObject(window), m_window(window), m_document(std::move(document)), m_preferences(preferences),
      m_unlock(new QAction(tr("Unlock"), window))
{
    connect(m_unlock, &QAction::triggered, this, &PDFArchiveLock::unlock);
    window->addAction(m_unlock);
    updateActions();
}

void PDFArchiveLock::updateActions()
{
    m_unlock->setEnabled(m_document->isLocked());
}

void PDFArchiveLock::documentOpened()
{
    const auto pdfDocument = m_document->pdfDocument();
    // The null test has to come before the metadata check, which dereferences the document. One
    // that is already locked is passed over, so no alert appears for it.
    if (m_document->fileURL().isEmpty() || !pdfDocument || m_document->isLocked()
        || !PDFArchiveCheck::documentDeclaresPDFArchive(*pdfDocument) || !m_preferences.lockPDFArchiveDocuments())
        return;
    if (m_preferences.showLockPDFArchiveDocumentsAlert())
        ask();
    else
        lock();
}

void PDFArchiveLock::ask()
{
    if (m_alert)
        return;
    m_alert = new QMessageBox(QMessageBox::Critical, tr("PDF/A Document"),
                              tr("This document is a PDF/A archive document."), QMessageBox::NoButton, m_window);
    m_alert->setInformativeText(tr("An archive document is meant to stay as it was made. Lock it so that it cannot be "
                                   "changed by accident? File \u25B8 Unlock lets it be changed later."));
    QPushButton *lockButton = m_alert->addButton(tr("Lock"), QMessageBox::AcceptRole);
    m_alert->addButton(tr("Don't Lock"), QMessageBox::RejectRole);
    // Closing the alert otherwise locks, as the preference says.
    m_alert->setDefaultButton(lockButton);
    m_alert->setEscapeButton(lockButton);
    m_alert->setCheckBox(new QCheckBox(tr("Do not ask again")));
    m_alert->setAttribute(Qt::WA_DeleteOnClose);
    QMessageBox *alert = m_alert;
    connect(alert, &QMessageBox::finished, this, [this, alert, lockButton] {
        // No clicked button counts as Lock, so only an explicit "Don't Lock" leaves the document
        // changeable.
        const bool locks = alert->clickedButton() == nullptr || alert->clickedButton() == lockButton;
        // With the box ticked, Lock makes later PDF/A files lock without a question, and "Don't
        // Lock" makes them open unlocked without one. Unticked, the answer holds for this document
        // only.
        if (alert->checkBox()->isChecked()) {
            m_preferences.setShowLockPDFArchiveDocumentsAlert(false);
            m_preferences.setLockPDFArchiveDocuments(locks);
        }
        if (locks)
            lock();
        else
            QBLogging::write(u"Unlocking PDF/A document per user action."_s);
    });
    // Returns at once, so the document stays unlocked until the alert is answered.
    m_alert->open();
}

void PDFArchiveLock::lock()
{
    m_document->lock();
    QBLogging::write(u"Locking document, as it indicates it is in an archive PDF/A format."_s);
    updateActions();
}

void PDFArchiveLock::unlock()
{
    m_document->unlock();
    updateActions();
}
