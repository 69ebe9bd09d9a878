#pragma once

#include "services/scripting/DocumentScripting.h"

#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <functional>

class ScriptedDocument;

// "org.folvex.Document": one open document's pages, permissions, text and commands. Search,
// redaction and headers and footers answer that they are not available in this build (the
// header and footer settings are checked first).
class DocumentAdaptor : public QDBusAbstractAdaptor, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.folvex.Document")
    Q_PROPERTY(int PageCount READ pageCount)
    Q_PROPERTY(QStringList Permissions READ permissions)
    Q_PROPERTY(QString PlainText READ plainText)
public:
    explicit DocumentAdaptor(ScriptedDocument *object);

    int pageCount() const;
    QStringList permissions() const;
    QString plainText() const;

public Q_SLOTS:
    void InsertBlankPage(uint index);
    void RemovePage(uint index);
    void AppendPagesFrom(const QDBusObjectPath &document);
    void SetPermissions(const QStringList &codes);
    void SetOwnerPassword(const QString &password);
    // An empty path saves to the document's own file; an empty password and method keep its
    // security.
    void Save(const QString &path, const QString &password, const QString &method);
    void Search(const QString &text);
    void Redact(bool block);
    void InsertHeader(const QVariantMap &properties);
    void InsertFooter(const QVariantMap &properties);
    // Refused while the document has unsaved changes.
    void Close();

private:
    // Runs `command` on the open document and answers its error, or that the document is gone.
    void run(const std::function<DocumentScripting::Outcome(RZPDFDocument &)> &command);
    void fail(const ScriptingError &error);
    void insertHeaderOrFooter(const QVariantMap &properties, bool header);

    ScriptedDocument &m_object;
};
