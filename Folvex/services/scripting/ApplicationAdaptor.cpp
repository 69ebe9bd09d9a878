#include "services/scripting/ApplicationAdaptor.h"

#include "services/scripting/ScriptableDocuments.h"
#include "services/scripting/ScriptingService.h"

ApplicationAdaptor::ApplicationAdaptor(ScriptingService *service) : QDBusAbstractAdaptor(service), m_service(*service)
{
}

QList<QDBusObjectPath> ApplicationAdaptor::documents() const
{
    return m_service.documentPaths();
}

QDBusObjectPath ApplicationAdaptor::Open(const QString &path, const QString &password, const QDBusMessage &message)
{
    ScriptingError error;
    const auto document = m_service.documents().open(path, password, &error);
    if (!document) {
        m_service.replyError(message, error);
        return {};
    }
    return m_service.pathOf(document);
}

#include "moc_ApplicationAdaptor.cpp"
