#pragma once

#include "services/find/FindResult.h"
#include "services/find/FindResultsModel.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <memory>
#include <vector>

class RZPDFDocument;

// Searches a document's page text for a string, off the main thread, and hands the matches to
// its result list in batches at most ten times a second, so the window stays responsive while
// results stream in. A new search (or a cleared string) cancels the one running. Matching
// ignores case. Main thread, apart from the search itself.
class RZSearchController : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDeliveryIntervalMs = 100;
    // Characters of page text shown on each side of a match in the result list.
    static constexpr qsizetype kContextLength = 30;

    explicit RZSearchController(QObject *parent = nullptr);
    ~RZSearchController() override;

    void setDocument(const std::shared_ptr<RZPDFDocument> &document);
    std::shared_ptr<RZPDFDocument> document() const { return m_document.lock(); }
    FindResultsModel &results() { return m_results; }

    void search(const QString &string);
    QString searchString() const { return m_searchString; }
    bool hasSearchString() const { return !m_searchString.isEmpty(); }
    bool isSearching() const { return m_searching; }

    // The matches of `string` in `text` (ignoring case) with their context; pure, any thread.
    static std::vector<FindResult> matchesInText(const QString &text, const QString &string);

Q_SIGNALS:
    // The last batch of a search has been delivered.
    void searchFinished();

private:
    void cancel();
    void receive(quint64 generation, std::vector<FindResult> batch, bool last);
    void deliver();

    std::weak_ptr<RZPDFDocument> m_document;
    FindResultsModel m_results;
    QString m_searchString;
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic_bool> m_cancelled;
    std::vector<FindResult> m_pending;
    bool m_searching = false;
    bool m_finishPending = false;
    QTimer m_delivery;
};
