#pragma once

#include <QDBusObjectPath>
#include <QObject>
#include <memory>

class RZPDFDocument;
class RZPDFPage;
class ScriptingService;

// An open document's object on the bus, named by its number, with one child object per page
// (named by its index, below the element "page"), kept in step with the page list. It holds
// the document weakly: once the document is closed it answers none. Main thread.
class ScriptedDocument : public QObject
{
    Q_OBJECT
public:
    ScriptedDocument(const std::shared_ptr<RZPDFDocument> &document, quint64 number, ScriptingService &service,
                     QObject *parent);

    // None once the document is no longer open.
    std::shared_ptr<RZPDFDocument> document() const;
    // None once the document is closed or has no page at `index`.
    std::shared_ptr<RZPDFPage> pageAt(qint64 index) const;
    QDBusObjectPath path() const { return m_path; }
    ScriptingService &service() const { return m_service; }
    // One page object per page of the document, no more.
    void syncPages();

private:
    std::weak_ptr<RZPDFDocument> m_document;
    ScriptingService &m_service;
    QDBusObjectPath m_path;
    QObject *m_pageObjects;
};
