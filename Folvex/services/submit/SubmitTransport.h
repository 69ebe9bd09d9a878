#pragma once

#include "model/export/FormSubmission.h"

#include <QByteArray>
#include <functional>

// Sends a form submission's request and hands back its reply (status, type and body), or why
// none came. At most one request runs at a time. Main thread.
class SubmitTransport
{
public:
    using Handler = std::function<void(const FormSubmission::Reply &reply, const QByteArray &body)>;

    virtual ~SubmitTransport() = default;
    virtual void send(const FormSubmission::Request &request, Handler handler) = 0;
    // Ends the running request; its handler is not called.
    virtual void abort() = 0;
};
