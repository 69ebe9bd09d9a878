#pragma once

#include "model/document/DocumentAlert.h"
#include "model/export/ActivityBracket.h"

#include <QList>
#include <QString>
#include <memory>

class RZPDFDocument;
class RZPDFPage;

// A flattened copy of a document made one page at a time, so that a window can spread the pages
// over turns of its event loop: every page object shown on screen is stamped into its page's
// content as a form XObject (an annotation read from the file as its normal appearance, placed
// as readers place it) and the page keeps no annotations. The copy's pages are copies; the
// document itself does not change. The export counts as under way, for autosave, while this
// lives. Main thread (page objects are drawn too).
class FlattenedCopy
{
public:
    // Copies the document's pages; isValid() says whether that worked.
    explicit FlattenedCopy(RZPDFDocument &document);

    bool isValid() const { return m_copy != nullptr; }
    qsizetype pageCount() const { return m_pages.size(); }
    qsizetype pagesDone() const { return m_next; }
    bool atEnd() const { return m_next >= m_pages.size(); }
    // Flattens the next page; false when it could not be flattened.
    bool flattenNextPage();
    // Writes the copy to `path` beside it, renamed over it only once written whole; only after
    // every page was flattened. False, with `error` saying why (also when the copy could not be
    // made or a page could not be flattened), when `path` was not written.
    bool write(const QString &path, DocumentAlert *error = nullptr);

private:
    const ActivityBracket m_exporting;
    QString m_reason;
    std::shared_ptr<RZPDFDocument> m_copy;
    QList<std::shared_ptr<RZPDFPage>> m_pages;
    // The document's pages, whose objects are stamped into the copies.
    QList<std::shared_ptr<RZPDFPage>> m_sources;
    qsizetype m_next = 0;
    bool m_failed = false;
};
