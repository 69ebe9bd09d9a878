/*
 * Turns search rows into edits of the document and counts how each row fared. The public calls
 * gather one row or a copy of all of them, then a permission check picks a refusal text or none,
 * and run() wraps the edits in one undo group between beginAction() and endAction(). Highlighting
 * goes through act(), which locates and edits row by row; replacing and redacting go through
 * actByPage(), which locates first and then hands each page its ranges in one call. Both depend on
 * locate() to turn a stored row into a place in the current text. Rows that are not acted on raise
 * `left` and add a place to `leftMatches` together, so the two stay equal in number.
 */
#include "model/search/SearchActions.h"

#include "model/commands/TextCorrection.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/search/DocumentSearch.h"
#include "model/view/editing/TextSelection.h"

#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <map>

namespace {

// Null when the page or its list is missing or the index is outside the list; the -1 that stands
// for page text ends up here too. The index is only a position in the list as it is now, so
// locate() also compares the object's text before it accepts a match.
std::shared_ptr<RZPDFImprint> objectAt(const RZPDFDocument &document, const SearchActions::TextEditTarget &target)
{
    const auto page = document.pageAtIndex(target.page);
    const auto list = page ? page->imprints() : nullptr;
    if (!list || target.imprint < 0 || target.imprint >= list->size())
        return nullptr;
    return list->at(target.imprint);
}

// Puts `text` back into the box as an undo step whose own undo puts back what it replaced.
void registerTextRestore(const std::shared_ptr<RZPDFDocument> &document, const std::shared_ptr<RZPDFTextImprint> &box,
                         std::shared_ptr<QTextDocument> text)
{
    // The step holds weak pointers, so undo history keeps neither the document nor the box alive;
    // if either is gone the step does nothing. The text itself is owned by the step.
    document->undoManager().registerUndo(
        [weakDocument = std::weak_ptr(document), weakBox = std::weak_ptr(box), text] {
            const auto owner = weakDocument.lock();
            const auto target = weakBox.lock();
            if (!owner || !target)
                return;
            // The current text must be copied before it is replaced, as it becomes the content of
            // the opposite step. If the box went from "A" to "B", the first step holds "A";
            // running it saves "B", puts "A" back and registers a step holding "B".
            std::shared_ptr<QTextDocument> current(target->textStorage().clone());
            target->replaceTextStorage(std::unique_ptr<QTextDocument>(text->clone()));
            owner->setDocumentEdited(true);
            registerTextRestore(owner, target, current);
        });
}

// The characters of the page text a target covers, line feeds left out: what a redaction of it
// must take from the content.
qsizetype matchCharacters(const RZPDFDocument &document, const SearchActions::TextEditTarget &target)
{
    const auto page = document.pageAtIndex(target.page);
    const auto pdfPage = page ? page->pdfPage() : nullptr;
    if (!pdfPage)
        return 0;
    // The page string is read after this call, as in locate(), so that the range found there is
    // measured against the same text here.
    pdfPage->prepareForSelection();
    // A range of 11 over "hello\nworld" gives 10; one that covers only line feeds, or starts past
    // the end of the text, gives 0.
    return pdfPage->pageString().mid(target.range.location, target.range.length).remove(u'\n').size();
}

} // namespace

// The search is held by reference and must outlive this object. The document is held weakly, so an
// action after it has closed comes back with a refusal.
SearchActions::SearchActions(std::weak_ptr<RZPDFDocument> document, DocumentSearch &search)
    : m_document(std::move(document)), m_search(search)
{
}

std::optional<SearchActions::TextEditTarget> SearchActions::locate(const RZPDFDocument &document,
                                                                  const SearchRecord &record, const QString &needle,
                                                                  Qt::CaseSensitivity cs,
                                                                  const std::vector<TextEditTarget> &passed)
{
    // A record has its start only; the length comes from the needle, so the needle must be the
    // string the rows were searched with.
    const TextEditTarget stored{record.page, {record.location, needle.size()}, record.imprint};
    if (record.isObjectMatch()) {
        // Page objects match whatever the case, in the text they were searched in.
        const auto object = objectAt(document, stored);
        // A missing object counts as empty text, which a needle with characters cannot fit. An
        // object match is accepted at its stored offset only, with no search around it.
        const QString text = object ? object->searchStringRep() : QString();
        const bool there = record.location + needle.size() <= text.size()
                           && QStringView(text).mid(record.location, needle.size()).compare(needle, Qt::CaseInsensitive) == 0;
        return there ? std::optional(stored) : std::nullopt;
    }
    const auto page = document.pageAtIndex(record.page);
    const auto pdfPage = page ? page->pdfPage() : nullptr;
    // An empty needle would be found at any offset, so it is turned away before the search.
    if (!pdfPage || needle.isEmpty())
        return std::nullopt;
    pdfPage->prepareForSelection();
    const QString text = pdfPage->pageString();
    const auto isPassed = [&](qsizetype at) {
        return std::any_of(passed.cbegin(), passed.cend(), [&](const TextEditTarget &place) {
            return place.imprint < 0 && place.page == record.page && place.range.location == at;
        });
    };
    // An edit may have left the text shorter than the stored offset; the start is then the end of
    // the text, where the forward search finds nothing and the backward one takes over.
    const qsizetype from = std::min(record.location, text.size());
    qsizetype at = text.indexOf(needle, from, cs);
    while (at >= 0 && isPassed(at))
        at = text.indexOf(needle, at + 1, cs);
    // With matches at 4, 20 and 36, a row stored at 20 and both 20 and 36 passed, the forward
    // search runs out, and the backward one starts at 19 and finds 4. When `from` is 0 there is
    // nothing before it to look at.
    if (at < 0 && from > 0) {
        at = text.lastIndexOf(needle, from - 1, cs);
        // A negative start would search from the end again.
        while (at >= 0 && isPassed(at))
            at = at > 0 ? text.lastIndexOf(needle, at - 1, cs) : -1;
    }
    if (at < 0)
        return std::nullopt;
    return TextEditTarget{record.page, {at, needle.size()}, -1};
}

QStringList SearchActions::leftMatchLines(const Outcome &outcome, const QString &needle)
{
    QStringList lines;
    for (const TextEditTarget &place : outcome.leftMatches) {
        // Pages are numbered from 0 inside and from 1 for the user. The needle is filled in last,
        // so a "%1" typed into the search is shown as it is.
        lines.append(place.imprint >= 0 ? tr("page %1: \u201C%2\u201D in a page object").arg(place.page + 1).arg(needle)
                                        : tr("page %1: \u201C%2\u201D").arg(place.page + 1).arg(needle));
    }
    return lines;
}

std::optional<QString> SearchActions::leftMessage(const Outcome &outcome, const QString &needle, bool redacting)
{
    // The text depends on `left` alone, so a partly successful action also gets a message, listing
    // just the rows that remain.
    if (outcome.left <= 0)
        return std::nullopt;
    const QString head = redacting
        ? tr("%n match(es) could not be removed, so the document is not fully redacted:", nullptr, int(outcome.left))
        : tr("%n match(es) could not be replaced:", nullptr, int(outcome.left));
    return head + u'\n' + leftMatchLines(outcome, needle).join(u'\n');
}

SearchActions::Rows SearchActions::oneRow(qsizetype row) const
{
    const SearchRecord *record = m_search.record(row);
    // An unknown row gives no records: the action then runs on nothing, is rolled back and reports
    // zero acted and zero left.
    return record ? Rows{{*record}, row} : Rows{};
}

SearchActions::Rows SearchActions::allRows() const
{
    // The records are a copy, so the action keeps its own list whatever happens to the search's
    // results while it runs.
    return {m_search.records(), 0};
}

SearchActions::Outcome SearchActions::replaceRow(qsizetype row, const QString &replacement)
{
    return replace(oneRow(row), replacement);
}

SearchActions::Outcome SearchActions::replaceAll(const QString &replacement)
{
    return replace(allRows(), replacement);
}

SearchActions::Outcome SearchActions::redactRow(qsizetype row, Redaction::Mode mode)
{
    return redact(oneRow(row), mode);
}

SearchActions::Outcome SearchActions::redactAll(Redaction::Mode mode)
{
    return redact(allRows(), mode);
}

SearchActions::Outcome SearchActions::highlightRow(qsizetype row, const Highlight &highlight)
{
    // `this->` is needed because the parameter hides the method of the same name.
    return this->highlight(oneRow(row), highlight);
}

SearchActions::Outcome SearchActions::highlightAll(const Highlight &highlight)
{
    return this->highlight(allRows(), highlight);
}

SearchActions::Outcome SearchActions::replace(const Rows &rows, const QString &replacement)
{
    const auto document = m_document.lock();
    // A closed document also counts as not permitted here; run() then swaps the refusal for the
    // one about closing.
    const bool permitted = document && Redaction::permitted(*document);
    TextCorrection correction(m_document);
    return actByPage(
        rows, permitted ? std::nullopt : std::optional(tr("This document does not allow its content to be changed.")),
        [&](qint64 page, const QList<qbpdf::Range> &ranges) { return correction.replaceEach(page, ranges, replacement); },
        [&](const TextEditTarget &target) { return replaceInTextBox(target, replacement); },
        TextCorrection::actionName(TextCorrection::Kind::replace));
}

SearchActions::Outcome SearchActions::redact(const Rows &rows, Redaction::Mode mode)
{
    const auto document = m_document.lock();
    // The lambda below dereferences `document` unchecked. That holds because a null document sets
    // a refusal, and run() returns on a refusal before it calls any edit.
    const bool permitted = document && Redaction::permitted(*document);
    // A match counts as done only when all its characters left the content; page objects are not
    // redacted and stay listed.
    const auto redactPage = [&](qint64 page, const QList<qbpdf::Range> &ranges) -> std::variant<QList<bool>, QString> {
        QList<Redaction::Target> targets;
        QList<qsizetype> characters;
        for (const qbpdf::Range range : ranges) {
            targets.append({page, std::nullopt, range, true});
            // Counted before the redaction, while the range still describes this text.
            characters.append(matchCharacters(*document, {page, range}));
        }
        const auto result = Redaction(m_document).redact(targets, mode);
        if (const auto *message = std::get_if<QString>(&result))
            return *message;
        const QList<bool> &removed = std::get<Redaction::Result>(result).removedOfTargets;
        QList<bool> done;
        // A match without characters to remove is never reported as done, whatever the redaction
        // says of it. value() gives false for an index the result does not have.
        for (qsizetype index = 0; index < ranges.size(); ++index)
            done.append(characters.at(index) > 0 && removed.value(index));
        return done;
    };
    return actByPage(
        rows, permitted ? std::nullopt : std::optional(tr("This document does not allow its content to be changed.")),
        redactPage, [](const TextEditTarget &) { return false; }, Redaction::actionName());
}

SearchActions::Outcome SearchActions::highlight(const Rows &rows, const Highlight &highlight)
{
    const auto document = m_document.lock();
    const bool permitted = document && document->permissions().canModifyAnnotations();
    // Markup leaves the page text as it is, so rows can be located and marked one at a time, and
    // the final false keeps endAction() from being told of a text change.
    return act(
        rows, permitted ? std::nullopt : std::optional(tr("This document does not allow changing its annotations.")),
        [&](const TextEditTarget &target) {
            if (target.imprint >= 0)
                return false;
            TextSelection selection;
            selection.setDocument(document);
            selection.setSelectionRange(target.range, int(target.page));
            // An empty result means nothing was marked, so the row counts as left.
            return !TextMarkup::markSelection(document->undoManager(), selection, *document, highlight.kind,
                                              highlight.color)
                        .isEmpty();
        },
        TextMarkup::actionName(highlight.kind), false);
}

SearchActions::Outcome SearchActions::run(const Rows &rows, const std::optional<QString> &refusal,
                                          const QString &stepName, bool changesText, const Body &body)
{
    Outcome outcome;
    const auto document = m_document.lock();
    if (!document || refusal) {
        // Refused rows are listed last to first, the same order the edits would have used.
        outcome.left = qsizetype(rows.records.size());
        for (auto record = rows.records.crbegin(); record != rows.records.crend(); ++record)
            outcome.leftMatches.push_back(placeOf(*record));
        outcome.refusal = document ? refusal : std::optional(tr("The document is closed."));
        return outcome;
    }
    qbpdf::UndoManager &undo = document->undoManager();
    // Nothing between here and endAction() may return early: the undo group would stay open and
    // the search would go on holding back the searches asked for meanwhile.
    m_search.beginAction();
    undo.beginUndoGrouping();
    body(*document, outcome);
    // Acting on nothing leaves no step, nor any content a failed edit rewrote on the way.
    if (outcome.acted > 0) {
        undo.setActionName(stepName);
        undo.endUndoGrouping();
    } else {
        undo.rollBackOpenGroup();
    }
    m_search.endAction(changesText && outcome.acted > 0);
    return outcome;
}

SearchActions::Outcome SearchActions::act(const Rows &rows, const std::optional<QString> &refusal, const Edit &edit,
                                          const QString &stepName, bool changesText)
{
    return run(rows, refusal, stepName, changesText, [&](const RZPDFDocument &document, Outcome &outcome) {
        // A match that could not be changed stays: the rows after it look past it for their own.
        std::vector<TextEditTarget> failed;
        // The index is signed so that an empty list starts at -1 and skips the loop.
        for (qsizetype i = qsizetype(rows.records.size()) - 1; i >= 0; --i) {
            m_search.selectRow(rows.firstRow + i);
            const SearchRecord &record = rows.records[size_t(i)];
            const auto target = locate(document, record, failed);
            if (target && edit(*target)) {
                ++outcome.acted;
            } else {
                ++outcome.left;
                outcome.leftMatches.push_back(
                    target.value_or(placeOf(record)));
                // A row that was not found has no place to pass over. Object places may be added
                // too, since locate() compares only page-text ones.
                if (target)
                    failed.push_back(*target);
            }
        }
    });
}

SearchActions::Outcome SearchActions::actByPage(const Rows &rows, const std::optional<QString> &refusal,
                                                const PageEdit &pageEdit, const Edit &objectEdit,
                                                const QString &stepName)
{
    return run(rows, refusal, stepName, true, [&](const RZPDFDocument &document, Outcome &outcome) {
        // Every match is found in the text as it is before any edit, so that none is sought in
        // a line another's edit has drawn anew; each place is taken by one row only.
        const auto count = [&](bool done, const TextEditTarget &place) {
            ++(done ? outcome.acted : outcome.left);
            if (!done)
                outcome.leftMatches.push_back(place);
        };
        std::vector<TextEditTarget> located;
        // Pages are edited last first. With matches at 5 and 40 on pages 0 and 2, page 2 gets {40,
        // 5} and then page 0 gets {40, 5}, provided they are found where the rows say.
        std::map<qint64, QList<qbpdf::Range>, std::greater<>> pages;
        for (qsizetype i = qsizetype(rows.records.size()) - 1; i >= 0; --i) {
            m_search.selectRow(rows.firstRow + i);
            const SearchRecord &record = rows.records[size_t(i)];
            const auto target = locate(document, record, located);
            if (!target || target->imprint >= 0) {
                // Object matches are edited at once, while page-text matches only wait in `pages`.
                // Rows of one box arrive last first: in "a cat, a cat" the match at 9 is replaced
                // before the one at 2, whose offset therefore still fits.
                count(target && objectEdit(*target),
                      target.value_or(placeOf(record)));
            } else {
                located.push_back(*target);
                pages[target->page].append(target->range);
            }
        }
        std::optional<QString> failure;
        for (const auto &[page, ranges] : pages) {
            const auto result = pageEdit(page, ranges);
            if (const auto *message = std::get_if<QString>(&result)) {
                // Only the first message is kept, but a page that fails does not stop the others;
                // its ranges are all counted as left.
                failure = failure.value_or(*message);
                for (const qbpdf::Range range : ranges)
                    count(false, {page, range, -1});
                continue;
            }
            const QList<bool> &done = std::get<QList<bool>>(result);
            // The answers are matched to the ranges by position, so a page edit must return them
            // in the order it was given; missing answers count as not done.
            for (qsizetype index = 0; index < ranges.size(); ++index)
                count(done.value(index), {page, ranges.at(index), -1});
        }
        // The message is passed on as a refusal only if nothing at all changed. After a partial
        // success the failed pages show up in `leftMatches` alone.
        if (outcome.acted == 0)
            outcome.refusal = failure;
    });
}

std::optional<SearchActions::TextEditTarget> SearchActions::locate(const RZPDFDocument &document,
                                                                  const SearchRecord &record,
                                                                  const std::vector<TextEditTarget> &passed) const
{
    // Needle and case rule are read from the search at the time of the call, so the rows must
    // belong to its current string.
    return locate(document, record, m_search.searchText(),
                  m_search.ignoresCase() ? Qt::CaseInsensitive : Qt::CaseSensitive, passed);
}

SearchActions::TextEditTarget SearchActions::placeOf(const SearchRecord &record) const
{
    return {record.page, {record.location, m_search.searchText().size()}, record.imprint};
}

bool SearchActions::replaceInTextBox(const TextEditTarget &target, const QString &replacement)
{
    // Locked without a check because run() holds the document for as long as the edits last.
    const auto document = m_document.lock();
    const auto box = std::dynamic_pointer_cast<RZPDFTextImprint>(objectAt(*document, target));
    // Matches in other objects (notes, fields) are shown, not changed.
    if (!box)
        return false;
    // Two copies are made: `before` goes to the undo step and `after` takes the edit, so the box's
    // own text is untouched until the finished copy is swapped in.
    std::shared_ptr<QTextDocument> before(box->textStorage().clone());
    std::unique_ptr<QTextDocument> after(box->textStorage().clone());
    QTextCursor cursor(after.get());
    // The offsets were found in searchStringRep() and are used here as cursor positions, so both
    // must count characters alike. A match at 2 of length 3 selects 2 to 5; insertText() removes
    // that selection first, so an empty replacement deletes the match.
    cursor.setPosition(int(target.range.location));
    cursor.setPosition(int(target.range.location + target.range.length), QTextCursor::KeepAnchor);
    cursor.insertText(replacement);
    box->replaceTextStorage(std::move(after));
    document->setDocumentEdited(true);
    // Registered inside the group run() has open, so the restores of several boxes are undone
    // together with the page edits.
    registerTextRestore(document, box, before);
    return true;
}
