#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <utility>

// How the conversion client's requests travel: an HTTP request goes out and its reply (or the
// transport's failure) comes back through the callback on the thread that sent it. The network
// one sends them over HTTPS; tests answer them themselves.
class CNVTransport
{
public:
    struct Request
    {
        QByteArray method; // "GET", "POST" or "PUT"
        QUrl url;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };
    struct Reply
    {
        int status = 0;
        QByteArray body;
        // Set when the request failed on its way (no reply, or none within the time allowed).
        QString failure;
    };
    using Handler = std::function<void(const Reply &reply)>;

    virtual ~CNVTransport() = default;
    // Sends the request; `handler` runs once, later, unless abort() came first.
    virtual void send(const Request &request, Handler handler) = 0;
    // Drops every request under way: their handlers do not run.
    virtual void abort() = 0;
};
