#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class RZPDFDocument;
class RZPDFPage;

// A run of page content edits over chosen pages, one page a step, that ends as one undo step
// of the document named `actionName`, or, when a page fails, is undone whole with the reason
// kept: nothing half-done stays. The engine's own undo entries of each edit join the step; one
// more entry refreshes the pages' caches once an undo or redo has run. Main thread.
class PageContentRun
{
public:
    // Edits the page at `index`: whether its content changed, or none when it failed.
    using Edit = std::function<std::optional<bool>(RZPDFPage &page, qsizetype index)>;

    PageContentRun(std::shared_ptr<RZPDFDocument> document, QList<qsizetype> indexes, QString actionName, Edit edit);
    ~PageContentRun();
    PageContentRun(const PageContentRun &) = delete;
    PageContentRun &operator=(const PageContentRun &) = delete;

    // For a document written out and dropped right after the run, never undone: each page's
    // parse and the engine's undo entries go as soon as the page is done, so a long run holds
    // one page's at a time. The step keeps its name but no longer undoes the edits, and a failed
    // run is not rolled back: the caller drops the document. Before the first step.
    void keepNoUndo() { m_keepsUndo = false; }

    // Edits the next page; false once the run has ended.
    bool step();
    void runToEnd();

    bool hasEnded() const { return m_ended; }
    qsizetype completed() const { return m_next; }
    qsizetype total() const { return m_indexes.size(); }
    // Why the run was undone; none while it runs or after it succeeded.
    const std::optional<QString> &error() const { return m_error; }
    // The pages whose content changed, as indexes from 0.
    const QList<qsizetype> &changed() const { return m_changed; }

    // Drops the pages' drawings and tells the document they changed.
    static void refreshPages(RZPDFDocument &document, const QList<qsizetype> &indexes);

private:
    std::optional<bool> edit(RZPDFPage &page, qsizetype index);
    void finish();

    std::shared_ptr<RZPDFDocument> m_document;
    const QList<qsizetype> m_indexes;
    const QString m_actionName;
    const Edit m_edit;
    qsizetype m_next = 0;
    bool m_keepsUndo = true;
    bool m_grouping = false;
    bool m_ended = false;
    std::optional<QString> m_error;
    QList<qsizetype> m_changed;
};
