/*
 * Ties a document's search, its result list and its match actions together, and replaces the
 * search and actions when the document changes. The document is held weakly, so resultToShow()
 * must cope with its being gone.
 */
#include "services/find/RZSearchController.h"

#include "model/document/RZPDFDocument.h"
#include "model/search/DocumentSearch.h"
#include "model/search/SearchActions.h"

RZSearchController::RZSearchController(QObject *parent) : QObject(parent) { }

RZSearchController::~RZSearchController()
{
    m_results.setSearch(nullptr);
}

void RZSearchController::setDocument(const std::shared_ptr<RZPDFDocument> &document)
{
    // The list points to the search and the actions were built on it, so both let go before it is
    // destroyed.
    m_results.setSearch(nullptr);
    m_actions.reset();
    m_search.reset();
    m_document = document;
    if (!document)
        return;
    m_search = std::make_unique<DocumentSearch>(document);
    m_actions = std::make_unique<SearchActions>(document, *m_search);
    m_results.setSearch(m_search.get());
    connect(m_search.get(), &DocumentSearch::searchFinished, this, &RZSearchController::searchFinished);
}

void RZSearchController::search(const QString &string)
{
    if (m_search)
        m_search->start(string, m_ignoreCase);
}

FindResult RZSearchController::resultToShow(int row) const
{
    FindResult result = m_results.result(row);
    const auto document = m_document.lock();
    const SearchRecord *record = m_search ? m_search->record(row) : nullptr;
    if (document && record) {
        // The case rule comes from the search itself, since m_ignoreCase may have changed after it
        // started. If nothing is located, the list's own range stands.
        const auto cs = m_search->ignoresCase() ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (const auto target = SearchActions::locate(*document, *record, m_search->searchText(), cs))
            result.range = target->range;
    }
    return result;
}

QString RZSearchController::searchString() const
{
    return m_search ? m_search->searchText() : QString();
}

bool RZSearchController::isSearching() const
{
    return m_search && m_search->isSearching();
}

#include "moc_RZSearchController.cpp"
