#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class QAction;
class QBPreferencesManager;
class QMessageBox;
class QWidget;
class RZPDFDocument;

// Keeps a document that declares itself a PDF/A archive from being changed by accident: when
// its window has opened it, a document read from a file whose metadata declares PDF/A is
// locked while the preference says so (a locked document refuses every change, as one with
// valid signatures does). While the alert preference is on, a window-modal alert asks first,
// "Lock" or "Don't Lock", with a box that stops the asking and stores the answer as the
// preference. File > Unlock makes the document changeable again. Main thread.
class PDFArchiveLock : public QObject
{
    Q_OBJECT
public:
    PDFArchiveLock(QWidget *window, std::shared_ptr<RZPDFDocument> document, QBPreferencesManager &preferences);

    QAction *unlockAction() const { return m_unlock; }
    // Enables Unlock while the document is locked (a menu calls it as it opens).
    void updateActions();
    // The document was opened into the window: locks it, or asks, when it is PDF/A.
    void documentOpened();
    // The alert while it is up (tests answer it).
    QMessageBox *alert() const { return m_alert; }

private:
    void ask();
    void lock();
    void unlock();

    QWidget *m_window;
    std::shared_ptr<RZPDFDocument> m_document;
    QBPreferencesManager &m_preferences;
    QAction *m_unlock;
    QPointer<QMessageBox> m_alert;
};
