/*
 * Checks permissions and page indexes, builds a new page list and puts it in the document as one
 * named undo step. Deleting and moving go through install, while insertPages sets the list itself
 * because incoming pages also need field renaming and their objects registered. Pasting and
 * inserting files first produce pages, through copyOfPages or documentFromFile, and then end in
 * insertPages. The checks come before the first change to the document, so a refused command
 * leaves its pages as they were. Failures come back as an Outcome with a refusal, which tests
 * false.
 */
#include "model/commands/PageListCommands.h"

#include "model/commands/PageCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/export/PageCopies.h"
#include "model/import/DocumentImport.h"
#include "model/import/FileContentType.h"
#include "model/page/RZPDFPage.h"
#include "model/pages/RZPageSelection.h"
#include "platform/FinderOrder.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PageListCommands", text);
}

using Outcome = PageListCommands::Outcome;

// The selection stays null and the count 0, so callers test the outcome before they use its
// selection.
Outcome refused(const QString &why)
{
    Outcome outcome;
    outcome.refusal = why;
    return outcome;
}

// Also the answer for a gap outside the document.
Outcome badIndexes()
{
    return refused(tr("A page number is outside the document."));
}

// Installs the new list as one undo step named `actionName`, the selection shown.
Outcome install(RZPDFDocument &document, const PageListCommands::Pages &pages, qint64 first, qint64 count,
                const PageListCommands::View &view, const QString &actionName)
{
    Outcome outcome;
    outcome.selection = PageListCommands::selectionOf(first, count);
    outcome.count = count;
    PageArrayChange::setPages(document, pages, outcome.selection, view);
    document.undoManager().setActionName(actionName);
    return outcome;
}

bool isPostScript(const QString &mimeType)
{
    return mimeType == u"application/postscript"_s || mimeType == u"image/x-eps"_s;
}

} // namespace

QString PageListCommands::assemblyRefusal()
{
    return tr("The document's permissions do not allow adding, removing or moving pages.");
}

QString PageListCommands::copyRefusal()
{
    return tr("The document's permissions do not allow copying its pages.");
}

QString PageListCommands::modifyRefusal()
{
    return tr("The document's permissions do not allow changing it.");
}

// An empty list gives none as well, so a command that gets past this check has at least one page
// to work on. With 5 pages, {4, 1, 4} becomes {1, 4}; with 4 pages it gives none.
std::optional<QList<qint64>> PageListCommands::checkedIndexes(const QList<qint64> &indexes, qint64 pageCount)
{
    QList<qint64> sorted = indexes;
    std::sort(sorted.begin(), sorted.end());
    // std::unique drops only neighbouring repeats, so the sort has to come first. It also lets the
    // range check below look at just the two ends.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (sorted.isEmpty() || sorted.first() < 0 || sorted.last() >= pageCount)
        return std::nullopt;
    return sorted;
}

// Both ends are cut to the document, so a selection that reaches past the last page yields only
// pages that exist.
QList<qint64> PageListCommands::selectedIndexes(const RZPageSelection &selection, qint64 pageCount)
{
    QList<qint64> indexes;
    const qint64 last = std::min(selection.lastPageSelected(), pageCount - 1);
    for (qint64 index = std::max<qint64>(selection.firstPageSelected(), 0); index <= last; ++index) {
        if (selection.selectsPage(index))
            indexes.append(index);
    }
    return indexes;
}

// Selected pages win over a selected gap. The result is always a gap insertPages accepts for the
// same page count.
qint64 PageListCommands::insertionGap(const RZPageSelection &selection, qint64 pageCount)
{
    qint64 gap = -1;
    if (selection.lastPageSelected() >= 0)
        gap = selection.lastPageSelected();
    else if (selection.hasGapSelection())
        gap = selection.gapSelectedAfterPage();
    // In an empty document both limits are -1, which is the one gap it has. With 4 pages, a
    // selection ending at page 9 gives gap 3.
    return std::clamp<qint64>(gap, -1, pageCount - 1);
}

qint64 PageListCommands::lastSelectedPage(const RZPageSelection &selection, qint64 pageCount)
{
    if (selection.lastPageSelected() >= 0)
        return std::min(selection.lastPageSelected(), pageCount - 1);
    // The page count is tested because std::clamp needs its upper limit not to be below its lower
    // one. With 5 pages, gap -1 gives page 0, gap 1 gives page 2, and gap 4 gives 5, cut back to
    // page 4.
    if (selection.hasGapSelection() && pageCount > 0)
        return std::clamp<qint64>(selection.gapSelectedAfterPage() + 1, 0, pageCount - 1);
    return -1;
}

// An index of -1, as lastSelectedPage answers when there is no page, leads to the default size.
QSizeF PageListCommands::imagePageSize(const RZPDFDocument &document, qint64 pageIndex)
{
    if (pageIndex >= 0 && pageIndex < document.pageCount())
        return document.pageAtIndex(pageIndex)->bounds().size();
    return document.defaultPageSizeForCreation().size();
}

// A count of 0 gives an empty selection, not a null one.
PageListCommands::Selection PageListCommands::selectionOf(qint64 first, qint64 count)
{
    auto selection = std::make_shared<RZPageSelection>();
    if (count > 0)
        selection->select({qsizetype(first), qsizetype(count)});
    return selection;
}

Outcome PageListCommands::deletePages(RZPDFDocument &document, const QList<qint64> &indexes, const View &view)
{
    if (!document.permissions().canAssembleDocument())
        return refused(assemblyRefusal());
    const qint64 count = document.pageCount();
    const auto checked = checkedIndexes(indexes, count);
    if (!checked)
        return badIndexes();
    const QSet<qint64> leaving(checked->cbegin(), checked->cend());
    const Pages before = document.pages();
    Pages remaining;
    for (qint64 index = 0; index < count; ++index) {
        if (!leaving.contains(index))
            remaining.append(before.at(index));
    }
    // The page now where the first deleted one was, else the one before it.
    const qint64 first = checked->first();
    // Of 5 pages, deleting {1, 2} selects index 1, where old page 3 now stands. Deleting {3, 4}
    // starts at 3 and the next line lowers it to 2, the last page left. Deleting all of them ends
    // at -1, which selects nothing.
    qint64 selected = first < count - 1 ? first : first - 1;
    selected = std::min<qint64>(selected, remaining.size() - 1);
    Outcome outcome = install(document, remaining, selected, selected >= 0 ? 1 : 0, view, deleteActionName);
    // install counted the selected page; the outcome has to report the deleted ones.
    outcome.count = checked->size();
    return outcome;
}

// The gap is given in indexes of the old list and has to be converted, since pages taken out ahead
// of it shift the place. The moved pages keep their document order, whatever order the indexes
// came in.
Outcome PageListCommands::movePages(RZPDFDocument &document, const QList<qint64> &indexes, qint64 gap,
                                    const View &view)
{
    if (!document.permissions().canAssembleDocument())
        return refused(assemblyRefusal());
    const qint64 count = document.pageCount();
    const auto checked = checkedIndexes(indexes, count);
    if (!checked || gap < -1 || gap >= count)
        return badIndexes();
    const QSet<qint64> moving(checked->cbegin(), checked->cend());
    const Pages before = document.pages();
    Pages staying;
    Pages moved;
    qint64 insertAt = 0;
    for (qint64 index = 0; index < count; ++index) {
        if (moving.contains(index)) {
            moved.append(before.at(index));
            continue;
        }
        staying.append(before.at(index));
        // Counts the staying pages up to the gap. Moving {0, 3} of 5 pages to gap 2 leaves 1, 2, 4
        // and counts 2, so the new order is 1, 2, 0, 3, 4 with indexes 2 and 3 selected.
        if (index <= gap)
            ++insertAt;
    }
    Pages reordered = staying;
    for (qsizetype index = 0; index < moved.size(); ++index)
        reordered.insert(insertAt + index, moved.at(index));
    return install(document, reordered, insertAt, moved.size(), view, moveActionName);
}

Outcome PageListCommands::rotatePages(RZPDFDocument &document, const QList<qint64> &indexes, qint64 degrees)
{
    if (!document.permissions().canAssembleDocument())
        return refused(assemblyRefusal());
    const auto checked = checkedIndexes(indexes, document.pageCount());
    // Negative quarter turns such as -90 pass too, since their remainder is also 0.
    if (!checked || degrees % 90 != 0)
        return badIndexes();
    if (const auto refusal = PageCommands::rotatePages(document, QList<qsizetype>(checked->begin(), checked->end()), degrees))
        return refused(*refusal);
    document.somePagesChanged();
    // Turned pages may lie apart, which the single run of selectionOf cannot express.
    // checkedIndexes removed the repeats, so each page is toggled just once.
    auto selection = std::make_shared<RZPageSelection>();
    for (const qint64 index : *checked)
        selection->toggleSelect({qsizetype(index), 1});
    Outcome outcome;
    outcome.selection = selection;
    outcome.count = checked->size();
    return outcome;
}

// All refusals come before the renaming, so a refused insertion leaves the incoming fields' names
// alone.
Outcome PageListCommands::insertPages(RZPDFDocument &document, const Pages &pages, qint64 gap, const View &view,
                                      const QString &actionName)
{
    if (!document.permissions().canAssembleDocument())
        return refused(assemblyRefusal());
    const qint64 count = document.pageCount();
    if (gap < -1 || gap >= count)
        return badIndexes();
    if (pages.isEmpty())
        return refused(tr("There are no pages to insert."));
    const Pages before = document.pages();
    // Read before the list changes, because undo has to bring back the selection from before the
    // insertion. It stays null without a view that can report one.
    const Selection kept = view && view->pageSelection ? view->pageSelection() : nullptr;
    // Fields of the same name would become one field: the incoming ones are renamed.
    document.renameDuplicatedFieldNamesIn(pages);
    Pages list = before;
    // Adding the index keeps the pages in their given order: two pages at gap 1 land at 2 and 3.
    for (qsizetype index = 0; index < pages.size(); ++index)
        list.insert(gap + 1 + index, pages.at(index));
    document.setPages(list, std::nullopt);
    QList<std::shared_ptr<QBPDFPage>> enginePages;
    for (const auto &page : pages)
        enginePages.append(page->pdfPage());
    // The objects the new pages reach become this document's, so that it saves them.
    const auto pdfDocument = document.pdfDocument();
    pdfDocument->addObjectsForPages(enginePages);
    pdfDocument->updateDocDataLater();
    document.somePagesChanged();
    Outcome outcome;
    outcome.selection = selectionOf(gap + 1, pages.size());
    outcome.count = pages.size();
    if (view && view->showSelection)
        view->showSelection(outcome.selection);
    // Registers the old list and the old selection as what undo returns to; the new list is
    // already in place.
    PageArrayChange::registerUndo(document, before, kept, view);
    document.undoManager().setActionName(actionName);
    return outcome;
}

// The refusal pointer must not be null, as it is written without a test. Copies come out in
// document order, each page once, because the indexes go through checkedIndexes.
std::shared_ptr<RZPDFDocument> PageListCommands::copyOfPages(RZPDFDocument &source, const QList<qint64> &indexes,
                                                             QString *refusal)
{
    if (!source.permissions().canCopy()) {
        *refusal = copyRefusal();
        return nullptr;
    }
    const auto checked = checkedIndexes(indexes, source.pageCount());
    if (!checked) {
        *refusal = badIndexes().refusal.value();
        return nullptr;
    }
    Pages pages;
    for (const qint64 index : *checked)
        pages.append(source.pageAtIndex(index));
    return PageCopies::documentCopyWithPages(source, pages, std::nullopt, refusal);
}

Outcome PageListCommands::copyPagesInto(RZPDFDocument &source, const QList<qint64> &indexes, RZPDFDocument &target,
                                        qint64 gap, const View &view)
{
    // Tested first so that no copy is made for a target that cannot take it. The gap is checked
    // only later, in insertPages.
    if (!target.permissions().canAssembleDocument())
        return refused(assemblyRefusal());
    QString refusal;
    const auto copy = copyOfPages(source, indexes, &refusal);
    if (!copy)
        return refused(refusal);
    Outcome outcome = insertPages(target, copy->pages(), gap, view, pasteActionName);
    // The target is given the copy only when its pages really went in.
    if (outcome)
        target.addExtraDocument(copy);
    return outcome;
}

// The type found for the file picks the path: PostScript is refused, other non-PDF types are
// converted to PDF, and PDFs are opened directly. Go by the returned document, not by the refusal
// text, to tell success from failure.
std::shared_ptr<QBPDFDocument> PageListCommands::documentFromFile(const QString &path, const PasswordSource &passwords,
                                                                  QString *refusal,
                                                                  const std::optional<QSizeF> &imagePageSize)
{
    const QString mimeType = FileContentType::of(path);
    if (isPostScript(mimeType)) {
        *refusal = tr("EPS and PostScript files cannot be inserted.");
        return nullptr;
    }
    if (!DocumentImport::isPDFType(mimeType)) {
        const ImportedDocument imported = DocumentImport::pdfDocumentFrom(
            DocumentImport::makePDFDataFromFile(path, mimeType, imagePageSize));
        *refusal = imported.errorMessage;
        return imported.document;
    }
    const auto document = QBPDFDocument::initWithURL(path, {}, refusal);
    if (!document)
        return nullptr;
    // The lock is tested again before each try, so a right password ends the loop and an unlocked
    // file never asks. An empty password source counts as giving up.
    for (int attempt = 1; document->isLocked() && attempt <= RZPDFDocument::kPasswordTriesAllowed; ++attempt) {
        const std::optional<QString> password = passwords ? passwords(path, attempt) : std::nullopt;
        if (!password)
            break;
        document->unlockWithPassword(*password);
    }
    // Reached still locked when the source gave up or the tries ran out.
    if (document->isLocked()) {
        *refusal = tr("The file needs a password.");
        return nullptr;
    }
    return document;
}

// A file that gives no page is noted and skipped, and the others still go in. The outcome can
// therefore succeed and list refused files at the same time.
Outcome PageListCommands::insertFiles(RZPDFDocument &document, const QStringList &paths, qint64 gap,
                                      const QSizeF &imagePageSize, const PasswordSource &passwords, const View &view)
{
    if (!document.permissions().canAssembleDocument())
        return refused(assemblyRefusal());
    // Files go in the order of their names, whatever folders they are in.
    QStringList sorted = paths;
    // The stable sort keeps files of the same name from different folders in the order they were
    // given.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return compareLikeTheFinder(QFileInfo(a).fileName(), QFileInfo(b).fileName()) < 0;
    });
    Pages pages;
    // Holds the source documents while their pages are gathered, until the outcome decides whether
    // the document receives them.
    std::vector<std::shared_ptr<QBPDFDocument>> sources;
    QStringList refusedFiles;
    for (const QString &path : std::as_const(sorted)) {
        QString refusal;
        const auto source = documentFromFile(path, passwords, &refusal, imagePageSize);
        // A file that opens but has no pages counts as refused too; with no reason to show, its
        // name is listed alone.
        if (!source || source->pageCount() == 0) {
            refusedFiles.append(refusal.isEmpty() ? QFileInfo(path).fileName()
                                                  : tr("%1: %2").arg(QFileInfo(path).fileName(), refusal));
            continue;
        }
        for (const auto &pdfPage : source->pages())
            pages.append(RZPDFPage::pageWith(pdfPage, nullptr));
        sources.push_back(source);
    }
    // One call for the pages of all files makes the whole insertion a single undo step.
    Outcome outcome = pages.isEmpty() ? refused(tr("No page could be made from the files."))
                                      : insertPages(document, pages, gap, view, insertActionName);
    if (outcome) {
        for (const auto &source : sources)
            document.addExtraDocument(source);
    }
    // Set last because the outcome is created only by the insertion, and on failure too, so the
    // caller can still name the files.
    outcome.refusedFiles = refusedFiles;
    return outcome;
}
