#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QWidget;
class RZPDFDocument;

// Save, Save As, Revert and the question on closing a changed document, for one document
// window. Every dialog is modal to the window and opened with open(), never a nested event
// loop: each command finishes in the dialog's answer and reports through its callback. A write
// that fails is reported in an alert, and the document stays as it was, changes and all.
// Main thread.
class DocumentFileCommands : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(bool succeeded)>;

    DocumentFileCommands(QWidget *window, std::shared_ptr<RZPDFDocument> document);

    // Runs before every write (the window remembers where the document was left).
    void setBeforeSave(std::function<void()> hook) { m_beforeSave = std::move(hook); }

    // Saves in place; a document that never had a file (or came from a picture) asks for a name.
    void save(Done done = {});
    // Asks for a name in the dialog titled "Save As", then writes there.
    void saveAs(Done done = {});
    // Asks, then reads the file again, dropping the changes.
    void revert();
    bool canRevert() const;
    // Closing: a changed document asks Save / Don't Save / Cancel; `decided(true)` when the
    // window may close (saved, or the changes given up).
    void askToClose(Done decided);

    // The document's file name, as titles show it.
    static QString displayName(const RZPDFDocument &document);

    // The dialog or question up now (tests answer them).
    QFileDialog *saveDialog() const { return m_saveDialog; }
    QMessageBox *question() const { return m_question; }

Q_SIGNALS:
    // The document was written to its file, which may be a new one.
    void saved(const QString &path);
    void reverted();

private:
    bool write(const QString &path, bool asNewFile);
    void showError(const QString &message, const QString &informativeText);

    QWidget *m_window;
    std::shared_ptr<RZPDFDocument> m_document;
    std::function<void()> m_beforeSave;
    QPointer<QFileDialog> m_saveDialog;
    QPointer<QMessageBox> m_question;
};
