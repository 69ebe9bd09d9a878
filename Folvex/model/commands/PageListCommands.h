#pragma once

#include "model/view/PageArrayChange.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QBPDFDocument;
class RZPageSelection;
class RZPDFDocument;
class RZPDFPage;

// The commands that change a document's list of pages as a whole: delete, move, rotate, insert
// pages from files or from another document, and the copies cut, copy, drag-out and new-from-
// selection hand on. Each change is one step of the document's undo history (PageArrayChange)
// that brings back the pages, their order and the selection; each checks the document's
// permissions first and answers the selection the change leaves. Pages are named by their
// indexes; indexes outside the document are refused, never used. The window's thumbnails and
// folvexdoc call the same functions. Widget-free. Main thread.
class PageListCommands
{
public:
    using Pages = QList<std::shared_ptr<RZPDFPage>>;
    using Selection = PageArrayChange::Selection;
    using View = std::shared_ptr<PageArrayChange::View>;
    // Asked for the password of a PDF file to insert: its path and the try (1 to 3); none
    // gives up on the file.
    using PasswordSource = std::function<std::optional<QString>(const QString &path, int attempt)>;

    struct Outcome
    {
        // Why nothing (or not everything) was done; none on success.
        std::optional<QString> refusal;
        // The selection after the change.
        Selection selection;
        // Pages inserted, deleted, moved or turned.
        qint64 count = 0;
        // Files that gave no page (insertion from files).
        QStringList refusedFiles;
        explicit operator bool() const { return !refusal; }
    };

    // Undo step names, as the Edit menu shows them after "Undo".
    static inline const QString deleteActionName = QStringLiteral("FolvexMenuDelete");
    static inline const QString cutActionName = QStringLiteral("FolvexMenuCut");
    static inline const QString pasteActionName = QStringLiteral("FolvexMenuPaste");
    static inline const QString moveActionName = QStringLiteral("FolvexMenuMove");
    static inline const QString insertActionName = QStringLiteral("Insert Pages");

    static QString assemblyRefusal();
    static QString copyRefusal();
    static QString modifyRefusal();

    // Deletes the selected pages; the page after them (else before) ends up selected.
    static Outcome deletePages(RZPDFDocument &document, const QList<qint64> &indexes, const View &view = nullptr);
    // Moves the pages to the gap after page `gap` (-1: before the first page; indexes of the
    // list before the move); they stay selected at their new place.
    static Outcome movePages(RZPDFDocument &document, const QList<qint64> &indexes, qint64 gap,
                             const View &view = nullptr);
    // Turns the pages counter-clockwise by `degrees` (a quarter turn or more), one undo step.
    static Outcome rotatePages(RZPDFDocument &document, const QList<qint64> &indexes, qint64 degrees);
    // Inserts pages of another engine document (made for this insertion) after page `gap`;
    // their form fields whose names the document uses get new names. Inserted pages end up
    // selected.
    static Outcome insertPages(RZPDFDocument &document, const Pages &pages, qint64 gap, const View &view = nullptr,
                               const QString &actionName = insertActionName);
    // Copies of the source's pages inserted into `target` after page `gap`; the source does not
    // change. Needs the source to allow copying and the target assembly.
    static Outcome copyPagesInto(RZPDFDocument &source, const QList<qint64> &indexes, RZPDFDocument &target,
                                 qint64 gap, const View &view = nullptr);
    // A new document of copies of the source's pages, or the refusal (copying not allowed, bytes
    // unreadable).
    static std::shared_ptr<RZPDFDocument> copyOfPages(RZPDFDocument &source, const QList<qint64> &indexes,
                                                      QString *refusal);
    // The pages of PDF and image files (and word-processor files), in the order files sort by
    // name (numbers by value), inserted after page `gap` as one undo step. Each image is centred
    // on a page of `imagePageSize`, scaled down to fit. Locked PDFs ask the password source,
    // three tries; the files that gave nothing are listed in the outcome.
    static Outcome insertFiles(RZPDFDocument &document, const QStringList &paths, qint64 gap,
                               const QSizeF &imagePageSize, const PasswordSource &passwords,
                               const View &view = nullptr);
    // The engine document of a file's pages, or the reason there is none. Images become pages
    // of `imagePageSize` when given, else of their own size.
    static std::shared_ptr<QBPDFDocument> documentFromFile(const QString &path, const PasswordSource &passwords,
                                                           QString *refusal,
                                                           const std::optional<QSizeF> &imagePageSize = {});
    // The page images go in at: the last selected page, else the page after a selected gap (the
    // last page for the gap after it); -1 when there is none.
    static qint64 lastSelectedPage(const RZPageSelection &selection, qint64 pageCount);
    // The size of the pages images are inserted on: that of the page at `pageIndex` as shown,
    // the document's size for new pages when there is no such page.
    static QSizeF imagePageSize(const RZPDFDocument &document, qint64 pageIndex);

    // Sorted, without repeats, every one a page of a document of `pageCount` pages; none when
    // one is outside it.
    static std::optional<QList<qint64>> checkedIndexes(const QList<qint64> &indexes, qint64 pageCount);
    // The selected page indexes, in order.
    static QList<qint64> selectedIndexes(const RZPageSelection &selection, qint64 pageCount);
    // The gap insertions go to: after the last selected page, else after the selected gap, else
    // before the first page (-1).
    static qint64 insertionGap(const RZPageSelection &selection, qint64 pageCount);
    // A selection of `count` pages from `first`.
    static Selection selectionOf(qint64 first, qint64 count);
};
