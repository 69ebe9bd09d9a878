#pragma once

#include "services/find/FindResultsModel.h"

#include <QObject>
#include <QString>
#include <memory>

class DocumentSearch;
class RZPDFDocument;
class SearchActions;

// A find window's search of its document: the document search on worker threads, the result
// list over it and the actions on its matches. Main thread.
class RZSearchController : public QObject
{
    Q_OBJECT
public:
    explicit RZSearchController(QObject *parent = nullptr);
    ~RZSearchController() override;

    void setDocument(const std::shared_ptr<RZPDFDocument> &document);
    std::shared_ptr<RZPDFDocument> document() const { return m_document.lock(); }
    FindResultsModel &results() { return m_results; }
    // None before a document is set.
    DocumentSearch *documentSearch() const { return m_search.get(); }
    SearchActions *actions() const { return m_actions.get(); }

    // The row's match as the page view selects it: found again in the selection's text.
    FindResult resultToShow(int row) const;
    // Searches the whole document; the empty string clears the list.
    void search(const QString &string);
    void setIgnoreCase(bool ignoreCase) { m_ignoreCase = ignoreCase; }
    bool ignoresCase() const { return m_ignoreCase; }
    QString searchString() const;
    bool hasSearchString() const { return !searchString().isEmpty(); }
    bool isSearching() const;

Q_SIGNALS:
    // The search has ended, its results all told.
    void searchFinished();

private:
    std::weak_ptr<RZPDFDocument> m_document;
    std::unique_ptr<DocumentSearch> m_search;
    std::unique_ptr<SearchActions> m_actions;
    FindResultsModel m_results;
    bool m_ignoreCase = true;
};
