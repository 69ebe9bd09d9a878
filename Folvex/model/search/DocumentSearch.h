#pragma once

#include "model/search/SearchRecord.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <memory>
#include <vector>

class RZPDFDocument;
class RZPDFPage;

// Searches a whole document for a string in the background: one work item per page on a pool
// of as many threads as the machine has processors, each page's matches published when the page
// is complete, the results told on the main thread at most every 0.2 s and once at the end. A
// new search makes all older work stale (its queued pages are dropped, running ones add
// nothing). Rows run in page order; within a page the page text's matches come first, then
// those of the page objects in list order. Workers read only the engine pages and copies of
// the page objects' texts made at the start. Main thread, apart from the workers.
class DocumentSearch : public QObject
{
    Q_OBJECT
public:
    static constexpr int kReportIntervalMs = 200;

    explicit DocumentSearch(std::weak_ptr<RZPDFDocument> document, QObject *parent = nullptr);
    ~DocumentSearch() override;

    // Starts a whole-document search; the empty string clears the results.
    void start(const QString &text, bool ignoreCase = true);
    // Searches again for the current string after edits; nothing while an action runs (it
    // searches again at its end).
    void searchAgain();
    QString searchText() const { return m_text; }
    bool ignoresCase() const { return m_ignoreCase; }
    bool isSearching() const { return m_searching; }

    // The rows told so far.
    qsizetype count() const { return m_rowStart.empty() ? 0 : m_rowStart.back(); }
    // The record of a row; none outside the rows.
    const SearchRecord *record(qsizetype row) const;
    // Every row's record, in row order.
    std::vector<SearchRecord> records() const;
    // The number of pages with at least one match.
    qsizetype pagesWithResults() const;

    // All-results actions mark their run: searches asked for meanwhile wait for its end.
    bool isActing() const { return m_acting; }
    void beginAction();
    // Searches again when the action changed the text or an edit asked for it meanwhile.
    void endAction(bool textChanged);
    // Tells the views that a row is the one shown or acted on.
    void selectRow(qsizetype row) { Q_EMIT selectionChanged(row); }

    // Runs the event loop until the search in progress has ended (headless callers).
    void waitForFinished();

Q_SIGNALS:
    void resultsChanged();
    // A search or an all-results action started or ended.
    void actionStarted();
    void actionEnded();
    void selectionChanged(qsizetype row);
    // A search ended with `count` rows.
    void searchFinished(qsizetype count);

private:
    struct Shared;
    struct WorkItem;

    void stopWork();
    static WorkItem workItem(const RZPDFDocument &document, qint64 index);
    // After edits have settled: the pages they changed searched again, or the whole document
    // when pages moved, an undo ran or a search was under way.
    void searchChangedPages();
    void queuePage(WorkItem item, quint64 generation);
    static std::vector<SearchRecord> searchPage(const WorkItem &item, const QString &text, Qt::CaseSensitivity cs);
    // Takes the pages completed since the last report and tells the rows; `final` at the end.
    void report(bool final);

    std::weak_ptr<RZPDFDocument> m_document;
    std::shared_ptr<Shared> m_shared;
    QThreadPool m_pool;
    QTimer m_reportTimer;
    QElapsedTimer m_sinceReport;
    QString m_text;
    bool m_ignoreCase = true;
    bool m_searching = false;
    bool m_acting = false;
    bool m_searchWanted = false;
    // Edits of the document ask for a search again once they have settled.
    QTimer m_againTimer;
    bool m_wholeSearchWanted = false;
    std::vector<std::weak_ptr<RZPDFPage>> m_changedPages;
    // Per page its records, and the first row of each page (one more entry: the count).
    std::vector<std::vector<SearchRecord>> m_pageRecords;
    std::vector<qsizetype> m_rowStart;
};
