#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <variant>

// What a submit button's SubmitForm action sends and how its reply is shown, decided without
// the network: the request of a target and the action's flags, and the outcome of a reply.
class FormSubmission
{
public:
    // SubmitForm flag bits.
    static constexpr qint64 kExportFormat = 4;
    static constexpr qint64 kGetMethod = 8;
    static constexpr qint64 kXfdf = 32;
    static constexpr qint64 kSubmitPdf = 256;
    // Replies larger than this are not read to the end.
    static constexpr qint64 kLargestReply = 50LL * 1024 * 1024;

    struct Request
    {
        enum class Route { http, mail };
        Route route = Route::http;
        QByteArray method;
        QUrl url;
        QString contentType;
        QByteArray body;
    };
    // An alert in place of a submission.
    struct Alert
    {
        QString title;
        QString text;
    };

    // The request for `target`: XFDF is always posted, form data posted or (GET) merged into
    // the target's query; a "mailto:" target is mailed. Relative and other schemes, a missing
    // target and an action asking for no format the application sends are refused.
    static std::variant<Request, Alert> plan(const QString &target, qint64 flags, const QString &formData,
                                             const QByteArray &xfdf);

    struct Reply
    {
        // 0 when no reply came; then `error` says why.
        int status = 0;
        QString statusLine;
        QByteArray contentType;
        qint64 size = 0;
        QString error;
    };
    enum class Shown { alert, open, text, unexpected };
    struct Outcome
    {
        Shown shown = Shown::alert;
        Alert alert;
        // The reply's type, lower case, without parameters.
        QString type;
    };
    // Plain text is shown in an alert, a PDF opened, HTML shown as plain text; any other type,
    // or none, is unexpected. Errors, other statuses and overlarge replies are alerts.
    static Outcome outcomeOf(const Reply &reply);
};
