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

namespace {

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
    document->undoManager().registerUndo(
        [weakDocument = std::weak_ptr(document), weakBox = std::weak_ptr(box), text] {
            const auto owner = weakDocument.lock();
            const auto target = weakBox.lock();
            if (!owner || !target)
                return;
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
    pdfPage->prepareForSelection();
    return pdfPage->pageString().mid(target.range.location, target.range.length).remove(u'\n').size();
}

} // namespace

SearchActions::SearchActions(std::weak_ptr<RZPDFDocument> document, DocumentSearch &search)
    : m_document(std::move(document)), m_search(search)
{
}

std::optional<SearchActions::TextEditTarget> SearchActions::locate(const RZPDFDocument &document,
                                                                  const SearchRecord &record, const QString &needle,
                                                                  Qt::CaseSensitivity cs,
                                                                  const std::vector<TextEditTarget> &passed)
{
    const TextEditTarget stored{record.page, {record.location, needle.size()}, record.imprint};
    if (record.isObjectMatch()) {
        // Page objects match whatever the case, in the text they were searched in.
        const auto object = objectAt(document, stored);
        const QString text = object ? object->searchStringRep() : QString();
        const bool there = record.location + needle.size() <= text.size()
                           && QStringView(text).mid(record.location, needle.size()).compare(needle, Qt::CaseInsensitive) == 0;
        return there ? std::optional(stored) : std::nullopt;
    }
    const auto page = document.pageAtIndex(record.page);
    const auto pdfPage = page ? page->pdfPage() : nullptr;
    if (!pdfPage || needle.isEmpty())
        return std::nullopt;
    pdfPage->prepareForSelection();
    const QString text = pdfPage->pageString();
    const auto isPassed = [&](qsizetype at) {
        return std::any_of(passed.cbegin(), passed.cend(), [&](const TextEditTarget &place) {
            return place.imprint < 0 && place.page == record.page && place.range.location == at;
        });
    };
    const qsizetype from = std::min(record.location, text.size());
    qsizetype at = text.indexOf(needle, from, cs);
    while (at >= 0 && isPassed(at))
        at = text.indexOf(needle, at + 1, cs);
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

SearchActions::Rows SearchActions::oneRow(qsizetype row) const
{
    const SearchRecord *record = m_search.record(row);
    return record ? Rows{{*record}, row} : Rows{};
}

SearchActions::Rows SearchActions::allRows() const
{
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
    return this->highlight(oneRow(row), highlight);
}

SearchActions::Outcome SearchActions::highlightAll(const Highlight &highlight)
{
    return this->highlight(allRows(), highlight);
}

SearchActions::Outcome SearchActions::replace(const Rows &rows, const QString &replacement)
{
    const auto document = m_document.lock();
    const bool permitted = document && Redaction::permitted(*document);
    TextCorrection correction(m_document);
    return act(
        rows, permitted ? std::nullopt : std::optional(tr("This document does not allow its content to be changed.")),
        [&](const TextEditTarget &target) {
            if (target.imprint >= 0)
                return replaceInTextBox(target, replacement);
            return !correction.correct(target.page, target.range, replacement, TextCorrection::Kind::replace);
        },
        TextCorrection::actionName(TextCorrection::Kind::replace), true);
}

SearchActions::Outcome SearchActions::redact(const Rows &rows, Redaction::Mode mode)
{
    const auto document = m_document.lock();
    const bool permitted = document && Redaction::permitted(*document);
    // Each match is redacted where it is found after the edits before it, since redacting a
    // line draws its runs anew and the page's text is read again. A match counts as done only
    // when all its characters left the content; page objects are not redacted and stay listed.
    std::optional<QString> failure;
    Outcome outcome = act(
        rows, permitted ? std::nullopt : std::optional(tr("This document does not allow its content to be changed.")),
        [&](const TextEditTarget &target) {
            if (target.imprint >= 0)
                return false;
            const qsizetype characters = matchCharacters(*document, target);
            const auto result = Redaction(m_document).redact({{target.page, std::nullopt, target.range}}, mode);
            if (const auto *message = std::get_if<QString>(&result)) {
                failure = failure.value_or(*message);
                return false;
            }
            return characters > 0 && std::get<Redaction::Result>(result).cleared >= characters;
        },
        Redaction::actionName(), true);
    if (!outcome.refusal && outcome.acted == 0)
        outcome.refusal = failure;
    return outcome;
}

SearchActions::Outcome SearchActions::highlight(const Rows &rows, const Highlight &highlight)
{
    const auto document = m_document.lock();
    const bool permitted = document && document->permissions().canModifyAnnotations();
    return act(
        rows, permitted ? std::nullopt : std::optional(tr("This document does not allow changing its annotations.")),
        [&](const TextEditTarget &target) {
            if (target.imprint >= 0)
                return false;
            TextSelection selection;
            selection.setDocument(document);
            selection.setSelectionRange(target.range, int(target.page));
            return !TextMarkup::markSelection(document->undoManager(), selection, *document, highlight.kind,
                                              highlight.color)
                        .isEmpty();
        },
        TextMarkup::actionName(highlight.kind), false);
}

SearchActions::Outcome SearchActions::act(const Rows &rows, const std::optional<QString> &refusal, const Edit &edit,
                                          const QString &stepName, bool changesText)
{
    Outcome outcome;
    const auto document = m_document.lock();
    if (!document || refusal) {
        outcome.left = qsizetype(rows.records.size());
        outcome.refusal = document ? refusal : std::optional(tr("The document is closed."));
        return outcome;
    }
    qbpdf::UndoManager &undo = document->undoManager();
    m_search.beginAction();
    undo.beginUndoGrouping();
    // A match that could not be changed stays: the rows after it look past it for their own.
    std::vector<TextEditTarget> failed;
    for (qsizetype i = qsizetype(rows.records.size()) - 1; i >= 0; --i) {
        m_search.selectRow(rows.firstRow + i);
        const auto target = locate(*document, rows.records[size_t(i)], failed);
        if (target && edit(*target)) {
            ++outcome.acted;
        } else {
            ++outcome.left;
            if (target)
                failed.push_back(*target);
        }
    }
    if (outcome.acted > 0)
        undo.setActionName(stepName);
    undo.endUndoGrouping();
    m_search.endAction(changesText && outcome.acted > 0);
    return outcome;
}

std::optional<SearchActions::TextEditTarget> SearchActions::locate(const RZPDFDocument &document,
                                                                  const SearchRecord &record,
                                                                  const std::vector<TextEditTarget> &passed) const
{
    return locate(document, record, m_search.searchText(),
                  m_search.ignoresCase() ? Qt::CaseInsensitive : Qt::CaseSensitive, passed);
}

bool SearchActions::replaceInTextBox(const TextEditTarget &target, const QString &replacement)
{
    const auto document = m_document.lock();
    const auto box = std::dynamic_pointer_cast<RZPDFTextImprint>(objectAt(*document, target));
    // Matches in other objects (notes, fields) are shown, not changed.
    if (!box)
        return false;
    std::shared_ptr<QTextDocument> before(box->textStorage().clone());
    std::unique_ptr<QTextDocument> after(box->textStorage().clone());
    QTextCursor cursor(after.get());
    cursor.setPosition(int(target.range.location));
    cursor.setPosition(int(target.range.location + target.range.length), QTextCursor::KeepAnchor);
    cursor.insertText(replacement);
    box->replaceTextStorage(std::move(after));
    document->setDocumentEdited(true);
    registerTextRestore(document, box, before);
    return true;
}
