#pragma once

#include <QCborMap>
#include <QString>

// The helper's side of a page exchange with the application: it registers, then answers each
// "recognise" or "convert" request until "quit" or the end of its input. Questions it asks on the
// way (progress, pages converted, is-cancelled) are each answered with the cancel flag.
class HelperSession
{
public:
    explicit HelperSession(QString connectionName) : m_connectionName(std::move(connectionName)) { }
    // The process's exit status.
    int run();

private:
    // Sends a question and reads the application's answer; false when it is gone.
    bool ask(QCborMap question);
    QCborMap recognise(const QCborMap &request);
    QCborMap convert(const QCborMap &request);

    QString m_connectionName;
    bool m_cancelled = false;
};
