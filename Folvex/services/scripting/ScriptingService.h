#pragma once

#include "services/scripting/ScriptingError.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusMessage>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class RZPDFDocument;
class ScriptableDocuments;
class ScriptedDocument;

// The application's scripting interface on the session bus: service "org.folvex.Folvex", the
// application at "/org/folvex/Folvex" ("org.folvex.Application"), each open document at
// ".../document/N" ("org.folvex.Document", N fixed while it is open) and its pages at
// ".../document/N/page/M" ("org.folvex.Page", M from 0). The objects are this object's
// children, exported with it, so a document or page object exists exactly while it is there.
// Failures reach callers as "org.folvex.Error" replies whose message is "<number>: <text>".
// Calls arrive on the main thread, where the documents live. Main thread.
class ScriptingService : public QObject
{
    Q_OBJECT
public:
    static inline const QString kServiceName = QStringLiteral("org.folvex.Folvex");
    static inline const QString kObjectPath = QStringLiteral("/org/folvex/Folvex");
    static inline const QString kErrorName = QStringLiteral("org.folvex.Error");

    // `documents` must outlive the service.
    ScriptingService(ScriptableDocuments &documents, const QDBusConnection &connection, QObject *parent = nullptr);
    ~ScriptingService() override;

    // Exports the objects and takes the service name; false, with a log line, when the bus is
    // not there or another program holds the name.
    bool registerOnBus();
    ScriptableDocuments &documents() { return m_documents; }

    // Gives every open document its object (and its pages theirs) and drops the objects of
    // closed ones: whoever opens or closes documents outside the bus calls it, so that the bus
    // shows each document from its opening on.
    void followDocuments();
    // The object path of an open document, made on first use.
    QDBusObjectPath pathOf(const std::shared_ptr<RZPDFDocument> &document);
    // The paths of every open document.
    QList<QDBusObjectPath> documentPaths();
    // The open document at `path`; none for any other path.
    std::shared_ptr<RZPDFDocument> documentAt(const QDBusObjectPath &path);
    bool isOpen(const std::shared_ptr<RZPDFDocument> &document) const;
    // Brings the page objects of the document's object in step with its pages.
    void syncPagesOf(const std::shared_ptr<RZPDFDocument> &document);
    // Answers the call with the error instead of its result.
    void replyError(const QDBusMessage &message, const ScriptingError &error);
    // Answers a call whose reply was delayed with the values.
    void reply(const QDBusMessage &message, const QVariantList &values = {});
    // The answer to a delayed call once its work has ended (an error, else an empty reply);
    // nothing when the service is gone by then.
    std::function<void(const std::optional<ScriptingError> &)> replyWhenDone(const QDBusMessage &message);

private:
    // Drops the objects of documents that were closed since.
    void forgetClosedDocuments();

    ScriptableDocuments &m_documents;
    QDBusConnection m_connection;
    QObject *m_documentObjects;
    quint64 m_nextDocumentNumber = 1;
    bool m_registered = false;
};
