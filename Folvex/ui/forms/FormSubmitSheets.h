#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class FormSubmitter;
class NetworkSubmitTransport;
class QProgressDialog;
class QWidget;
class RZPDFDocument;
class RZPDFImprint;

// A document window's form submissions: its submit buttons' SubmitForm actions go to a
// submitter whose questions and alerts are window-modal sheets, whose progress sheet's Cancel
// ends the request, whose mail goes to the desktop's mail program and whose PDF replies open
// as documents. Main thread.
class FormSubmitSheets : public QObject
{
    Q_OBJECT
public:
    FormSubmitSheets(const std::shared_ptr<RZPDFDocument> &document, QWidget &window,
                     std::function<void(qint64 pageIndex)> goToPage, QObject *parent = nullptr);
    ~FormSubmitSheets() override;

    void submit(const std::shared_ptr<RZPDFImprint> &object);
    // Opens a PDF reply; nothing opens without one.
    void setPdfOpener(std::function<void(const QString &path)> opener) { m_pdfOpener = std::move(opener); }

private:
    int ask(const QString &message, const QString &text, const QStringList &buttons);
    void alert(const QString &title, const QString &text);
    void showProgress(bool running);

    QWidget &m_window;
    NetworkSubmitTransport *m_transport;
    std::unique_ptr<FormSubmitter> m_submitter;
    QPointer<QProgressDialog> m_progress;
    std::function<void(const QString &path)> m_pdfOpener;
};
