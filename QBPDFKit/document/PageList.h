#pragma once

#include <QList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class QBPDFPage;

namespace qbpdf {

// The rules of the document's page-list edits, and the seam through which every edit hands
// its inverse to the document's undo manager. Indexes at or past the end are refused, never
// taken for the last page: a wrong index must not remove or displace a real page. The list
// itself stays on the document; the edits run on one thread at a time.
class PageList
{
public:
    using Pages = QList<std::shared_ptr<QBPDFPage>>;
    // Receives the operation that undoes the edit just made.
    using UndoRegistrar = std::function<void(std::function<void()> undo)>;

    // The index of the first page equal to `page` (equal page dictionaries); none when absent.
    static std::optional<qsizetype> indexOf(const Pages &pages, const QBPDFPage &page);
    // The pages of `pages` that `other` does not hold (page equality), in order.
    static Pages pagesNotIn(const Pages &pages, const Pages &other);
    // The list with `page` inserted at `index` (the count appends); none when the index is past
    // the count or the very page already sits there.
    static std::optional<Pages> withInsertedPage(const Pages &pages, const std::shared_ptr<QBPDFPage> &page, quint64 index);
    // The list without the page at `index`; none when the index is at or past the end.
    static std::optional<Pages> withoutPageAtIndex(const Pages &pages, quint64 index);

    void setUndoRegistrar(UndoRegistrar registrar) { m_undoRegistrar = std::move(registrar); }
    // Hands `undo` to the registrar; nothing without one.
    void registerUndo(std::function<void()> undo) const;

private:
    UndoRegistrar m_undoRegistrar;
};

} // namespace qbpdf
