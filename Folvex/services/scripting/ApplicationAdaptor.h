#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusObjectPath>

class ScriptingService;

// "org.folvex.Application": the open documents and the open command.
class ApplicationAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.folvex.Application")
    Q_PROPERTY(QList<QDBusObjectPath> Documents READ documents)
public:
    explicit ApplicationAdaptor(ScriptingService *service);

    QList<QDBusObjectPath> documents() const;

public Q_SLOTS:
    // The object of the document read from the file at `path` (the one already open from it,
    // if any); `password` is tried when the file is locked, for this file alone. Where the
    // document gets a window, a wrong password brings up the password sheet and the answer
    // waits for it.
    QDBusObjectPath Open(const QString &path, const QString &password, const QDBusMessage &message);

private:
    ScriptingService &m_service;
};
