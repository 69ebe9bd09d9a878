/*
 * Answers D-Bus calls about the whole application by handing them to the scripting service.
 * Opening a file is answered later: the callback keeps the call's message, and the service sends
 * the document's object path or the error with it once the attempt has ended.
 */
#include "services/scripting/ApplicationAdaptor.h"

#include "services/scripting/ScriptableDocuments.h"
#include "services/scripting/ScriptingService.h"

#include <QPointer>

ApplicationAdaptor::ApplicationAdaptor(ScriptingService *service) : QDBusAbstractAdaptor(service), m_service(*service)
{
}

QList<QDBusObjectPath> ApplicationAdaptor::documents() const
{
    return m_service.documentPaths();
}

QDBusObjectPath ApplicationAdaptor::Open(const QString &path, const QString &password, const QDBusMessage &message)
{
    // The answer may wait for the user (a password sheet): the bus goes on meanwhile.
    message.setDelayedReply(true);
    m_service.documents().openAnswering(
        path, password,
        [service = QPointer(&m_service), message](const std::shared_ptr<RZPDFDocument> &document,
                                                  const ScriptingError &error) {
            // The service may be gone by the time the user answers; the QPointer is then null.
            if (!service)
                return;
            if (document)
                service->reply(message, {QVariant::fromValue(service->pathOf(document))});
            else
                service->replyError(message, error);
        });
    // Not sent, since the reply is delayed; it only satisfies the return type.
    return {};
}

#include "moc_ApplicationAdaptor.cpp"
