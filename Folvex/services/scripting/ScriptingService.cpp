/*
 * Publishes the application and its open documents on the bus and turns paths back into documents.
 * The ScriptedDocument children of one holder object serve as the table between the two: pathOf
 * searches it and adds to it, while documentAt searches it by path. Whether a document is open is
 * read from ScriptableDocuments on each question, not remembered here. Answers to delayed calls go
 * out through reply and replyError.
 */
#include "services/scripting/ScriptingService.h"

#include "model/document/RZPDFDocument.h"
#include "platform/QBLogging.h"
#include "services/scripting/ApplicationAdaptor.h"
#include "services/scripting/PageAdaptor.h"
#include "services/scripting/ScriptableDocuments.h"
#include "services/scripting/ScriptedDocument.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QPointer>

ScriptingService::ScriptingService(ScriptableDocuments &documents, const QDBusConnection &connection, QObject *parent)
    : QObject(parent)
    , m_documents(documents)
    , m_connection(connection)
    , m_documentObjects(new QObject(this))
{
    // The element names of the object paths below the application's.
    m_documentObjects->setObjectName(u"document"_s);
    new ApplicationAdaptor(this);
    // QtDBus can only marshal these custom types, alone or in a list, once they are registered.
    qDBusRegisterMetaType<PageScripting::ObjectRecord>();
    qDBusRegisterMetaType<QList<PageScripting::ObjectRecord>>();
}

ScriptingService::~ScriptingService()
{
    // Only a completed registration is undone; a failed registerOnBus has left neither name nor
    // object behind.
    if (!m_registered)
        return;
    m_connection.unregisterService(kServiceName);
    m_connection.unregisterObject(kObjectPath);
}

bool ScriptingService::registerOnBus()
{
    if (!m_connection.isConnected()) {
        QBLogging::write(u"Scripting is off: there is no session bus"_s);
        return false;
    }
    // The object goes up before the name is taken, so whoever sees the name appear finds the
    // object already there.
    if (!m_connection.registerObject(kObjectPath, this,
                                     QDBusConnection::ExportAdaptors | QDBusConnection::ExportChildObjects)) {
        QBLogging::write(u"Scripting is off: the bus refused the application's object"_s);
        return false;
    }
    if (!m_connection.registerService(kServiceName)) {
        // Takes back the export made above, so that failure leaves nothing registered.
        m_connection.unregisterObject(kObjectPath);
        QBLogging::write(u"Scripting is off: another program holds the name %1"_s.arg(kServiceName));
        return false;
    }
    m_registered = true;
    return true;
}

QDBusObjectPath ScriptingService::pathOf(const std::shared_ptr<RZPDFDocument> &document)
{
    forgetClosedDocuments();
    for (auto *object : m_documentObjects->findChildren<ScriptedDocument *>(Qt::FindDirectChildrenOnly)) {
        if (object->document() == document)
            return object->path();
    }
    // Numbers count up from 1 and are not handed out again: if document 2 is closed and opened
    // anew after document 3, it becomes 4, and an old path does not lead to a different document.
    auto *object = new ScriptedDocument(document, m_nextDocumentNumber++, *this, m_documentObjects);
    return object->path();
}

void ScriptingService::followDocuments()
{
    // The list is dropped; the call is made for its effect, since pathOf creates the objects that
    // are missing.
    documentPaths();
}

QList<QDBusObjectPath> ScriptingService::documentPaths()
{
    QList<QDBusObjectPath> paths;
    for (const auto &document : m_documents.documents())
        paths.append(pathOf(document));
    return paths;
}

// An object whose document was closed may still be waiting for its deletion and match the path;
// its document() is then null, so the caller gets none either way.
std::shared_ptr<RZPDFDocument> ScriptingService::documentAt(const QDBusObjectPath &path)
{
    forgetClosedDocuments();
    for (auto *object : m_documentObjects->findChildren<ScriptedDocument *>(Qt::FindDirectChildrenOnly)) {
        if (object->path() == path)
            return object->document();
    }
    return nullptr;
}

bool ScriptingService::isOpen(const std::shared_ptr<RZPDFDocument> &document) const
{
    // Compares pointers, so it is the same document object that counts, not an equal file.
    return document && m_documents.documents().contains(document);
}

void ScriptingService::syncPagesOf(const std::shared_ptr<RZPDFDocument> &document)
{
    for (auto *object : m_documentObjects->findChildren<ScriptedDocument *>(Qt::FindDirectChildrenOnly)) {
        if (object->document() == document)
            object->syncPages();
    }
}

void ScriptingService::reply(const QDBusMessage &message, const QVariantList &values)
{
    m_connection.send(message.createReply(values));
}

std::function<void(const std::optional<ScriptingError> &)> ScriptingService::replyWhenDone(const QDBusMessage &message)
{
    // The message is captured by value because the work may end long after the call has returned,
    // and the QPointer turns null if the service is destroyed before that.
    return [service = QPointer(this), message](const std::optional<ScriptingError> &error) {
        if (!service)
            return;
        if (error)
            service->replyError(message, *error);
        else
            service->reply(message);
    };
}

void ScriptingService::replyError(const QDBusMessage &message, const ScriptingError &error)
{
    // Keeps QtDBus from sending its automatic reply when the called method returns, so the error
    // is the call's one answer.
    message.setDelayedReply(true);
    m_connection.send(message.createErrorReply(kErrorName, error.message()));
}

void ScriptingService::forgetClosedDocuments()
{
    for (auto *object : m_documentObjects->findChildren<ScriptedDocument *>(Qt::FindDirectChildrenOnly)) {
        // Later: the call under way may be this object's own.
        if (!object->document())
            object->deleteLater();
    }
}

#include "moc_ScriptingService.cpp"
