#pragma once

#include "services/scripting/DocumentScripting.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <functional>
#include <memory>

class DocumentSearch;
class ScriptedDocument;
class SearchActions;

// "org.folvex.Document": one open document's pages, permissions, text and commands. Search
// answers the number of matches when the search has ended; Redact redacts the last search's
// matches in the page text as one step. OCR answers that it is not available in this build.
class DocumentAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.folvex.Document")
    Q_PROPERTY(int PageCount READ pageCount)
    Q_PROPERTY(QStringList Permissions READ permissions)
    Q_PROPERTY(QString PlainText READ plainText)
    Q_PROPERTY(QString Name READ name)
    Q_PROPERTY(QString Path READ path)
    Q_PROPERTY(uint CurrentPage READ currentPage)
    Q_PROPERTY(bool PerformingSearch READ performingSearch)
    Q_PROPERTY(bool PerformingRedaction READ performingRedaction)
public:
    explicit DocumentAdaptor(ScriptedDocument *object);
    ~DocumentAdaptor() override;

    int pageCount() const;
    QStringList permissions() const;
    QString plainText() const;
    // The file's name ("Untitled" without a file), its path (empty without one) and the page
    // shown, from 1.
    QString name() const;
    QString path() const;
    uint currentPage() const;
    bool performingSearch() const;
    bool performingRedaction() const;

public Q_SLOTS:
    void InsertBlankPage(uint index, const QDBusMessage &message);
    void RemovePage(uint index, const QDBusMessage &message);
    void AppendPagesFrom(const QDBusObjectPath &document, const QDBusMessage &message);
    void SetPermissions(const QStringList &codes, const QDBusMessage &message);
    void SetOwnerPassword(const QString &password, const QDBusMessage &message);
    // An empty path saves to the document's own file; an empty password and method keep its
    // security.
    void Save(const QString &path, const QString &password, const QString &method, const QDBusMessage &message);
    // Shows the page, numbered from 1, as a link to it would.
    void GoToPage(uint number, const QDBusMessage &message);
    // Saves to the absolute path, which becomes the document's file, keeping its security.
    void SaveAs(const QString &path, const QDBusMessage &message);
    // Appends copies of all this document's pages to another open document.
    void DuplicatePagesTo(const QDBusObjectPath &target, const QDBusMessage &message);
    void Search(const QString &text, const QDBusMessage &message);
    void Redact(bool block, const QDBusMessage &message);
    void InsertHeader(const QVariantMap &properties, const QDBusMessage &message);
    void InsertFooter(const QVariantMap &properties, const QDBusMessage &message);
    void StartOCR(const QDBusMessage &message);
    // With unsaved changes: asks the user in the document's window, else refused.
    void Close(const QDBusMessage &message);

private:
    // Runs `command` on the open document and answers its error, or that the document is gone.
    void run(const QDBusMessage &message, const std::function<DocumentScripting::Outcome(RZPDFDocument &)> &command);
    void insertHeaderOrFooter(const QVariantMap &properties, bool header, const QDBusMessage &message);

    // The search of the bus's calls, made on the first; none once the document has closed.
    DocumentSearch *documentSearch();
    void redactLastSearch(bool block, const QDBusMessage &message);

    ScriptedDocument &m_object;
    std::unique_ptr<DocumentSearch> m_search;
    std::unique_ptr<SearchActions> m_actions;
    // Search calls waiting for the end of the search.
    QList<QDBusMessage> m_searchReplies;
};
