#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <optional>

namespace qbpdf {

// Fetches revocation data over plain http only (no other scheme is followed), each answer at
// most `maxBytes` long and every request ended by the shared deadline. Blocks the calling
// thread: validation runs off the GUI thread.
class RevocationFetcher
{
public:
    RevocationFetcher(qint64 maxBytes, int requestSeconds, QDeadlineTimer deadline)
        : m_maxBytes(maxBytes), m_requestSeconds(requestSeconds), m_deadline(deadline)
    {
    }

    static bool isFetchable(const QString &url) { return url.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive); }
    // GET: a revocation list. None when the scheme is refused, the deadline passed or the
    // request failed (`error` says which).
    std::optional<QByteArray> get(const QString &url, QString *error) const;
    // POST of a DER OCSP request.
    std::optional<QByteArray> postOcsp(const QString &url, const QByteArray &request, QString *error) const;

private:
    int secondsLeft() const;
    qint64 m_maxBytes;
    int m_requestSeconds;
    QDeadlineTimer m_deadline;
};

}
