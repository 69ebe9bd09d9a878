#pragma once

#include "model/export/FormSubmission.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class RZPDFDocument;
class RZPDFImprint;
class SubmitTransport;
class UserDefaults;

// One press of a submit button at a time: the required fields are checked, the action's
// payload made, a "mailto:" target mailed (the data, or the PDF itself), an HTTP(S) target sent
// once the user allowed its address (now or always, kept under "allowedSubmitURLs"), and the
// reply shown. Questions, alerts, the progress sheet, mail and opening a reply go through the
// host; the network through the transport. Main thread.
class FormSubmitter
{
public:
    struct Host
    {
        // A question with its buttons: the chosen button's index (-1 when closed otherwise).
        std::function<int(const QString &message, const QString &text, const QStringList &buttons)> ask;
        std::function<void(const QString &title, const QString &text)> alert;
        std::function<void(qint64 pageIndex)> goToPage;
        // A PDF reply, written to a private temporary file.
        std::function<void(const QString &path)> openPdf;
        // A new message to `to` with the file attached; false when it could not be made.
        std::function<bool(const QString &path, const QString &to)> mail;
        // The progress sheet, shown while a request runs.
        std::function<void(bool running)> progress;
        // Each step, one line: "payload METHOD URL TYPE", "sent", "alert TITLE|TEXT",
        // "reply TYPE SHOWN", "mail TO FILE".
        std::function<void(const QString &line)> report;
    };

    // The XFDF's "f" and the mailed payload's file are named after the document's file.
    FormSubmitter(const std::shared_ptr<RZPDFDocument> &document, SubmitTransport &transport, UserDefaults &defaults,
                  Host host);
    ~FormSubmitter();

    // Submits the form as the SubmitForm action of the pressed button `object` (its private
    // flags included) asks.
    void submit(const std::shared_ptr<RZPDFImprint> &object);
    // The running request ends and nothing is shown.
    void cancel();
    bool isRunning() const { return m_running; }

private:
    // False when the user stopped at the required-field question.
    bool requiredFieldsAllowSubmitting();
    void mail(const FormSubmission::Request &request, qint64 flags, quint64 privateFlags, const QString &formData,
              const QByteArray &xfdf);
    // The address is allowed already, or the user allows it now.
    bool userAllows(const QString &target);
    void send(const FormSubmission::Request &request);
    void show(const FormSubmission::Reply &reply, const QByteArray &body);
    void alert(const QString &title, const QString &text);
    void report(const QString &line) const;

    std::weak_ptr<RZPDFDocument> m_document;
    SubmitTransport &m_transport;
    UserDefaults &m_defaults;
    Host m_host;
    bool m_running = false;
};
