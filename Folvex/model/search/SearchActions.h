#pragma once

#include "model/commands/Redaction.h"
#include "model/search/SearchRecord.h"
#include "model/view/editing/TextMarkup.h"

#include <QBPDFKit/graphics/QBPDFColor.h>
#include <QBPDFKit/support/Range.h>

#include <QCoreApplication>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class DocumentSearch;
class RZPDFDocument;

// What the find window does to the matches of a search: replaces, redacts or highlights the
// match of one row, or those of all rows. Each action addresses its matches by page and
// character range, finds each match again first (rows whose match is gone are left and
// counted), and works from the last row to the first so that earlier ranges stay where they
// were. Replace and redact find every match before they edit, then change each page's text
// once for all its matches. An all-rows action is one undo step. Main thread.
class SearchActions
{
    Q_DECLARE_TR_FUNCTIONS(SearchActions)
public:
    // Where an action edits: a page's text, or the text of the page's object at `imprint`.
    struct TextEditTarget
    {
        qint64 page = 0;
        qbpdf::Range range;
        int imprint = -1;
    };
    struct Outcome
    {
        qsizetype acted = 0;
        // Matches not acted on: no longer there, inside objects the action cannot change, refused.
        qsizetype left = 0;
        // Where those matches are (the rows' places), last row first.
        std::vector<TextEditTarget> leftMatches;
        // Why nothing was changed, to show the user once.
        std::optional<QString> refusal;
    };
    struct Highlight
    {
        TextMarkup::Kind kind = TextMarkup::Kind::highlight;
        QBPDFColor color = QBPDFColor::yellowColor();
    };

    SearchActions(std::weak_ptr<RZPDFDocument> document, DocumentSearch &search);

    // Replaces the match (page text or a text box's text); searches again afterwards.
    Outcome replaceRow(qsizetype row, const QString &replacement);
    Outcome replaceAll(const QString &replacement);
    // Redacts page-text matches; matches inside page objects are left.
    Outcome redactRow(qsizetype row, Redaction::Mode mode);
    Outcome redactAll(Redaction::Mode mode);
    // Marks up page-text matches; the text stays, so the rows stay.
    Outcome highlightRow(qsizetype row, const Highlight &highlight);
    Outcome highlightAll(const Highlight &highlight);

    // The matches an outcome left, one line each: the page and what was searched for.
    static QStringList leftMatchLines(const Outcome &outcome, const QString &needle);
    // What to tell the user of the matches a redaction could not remove or a replacement could
    // not replace, listing them; none when every match was acted on.
    static std::optional<QString> leftMessage(const Outcome &outcome, const QString &needle, bool redacting);

    // Where a row's match is now. Rows come from the page text as searched, the edits work on
    // the selection's text, whose lines can run in another order: the match is sought there
    // from the row's place forwards, then backwards, passing over the page-text places in
    // `passed` (matches an action already failed to change). None when it is gone.
    static std::optional<TextEditTarget> locate(const RZPDFDocument &document, const SearchRecord &record,
                                                const QString &needle, Qt::CaseSensitivity cs,
                                                const std::vector<TextEditTarget> &passed = {});

private:
    // Rows firstRow, firstRow + 1, … and their records.
    struct Rows
    {
        std::vector<SearchRecord> records;
        qsizetype firstRow = 0;
    };
    using Edit = std::function<bool(const TextEditTarget &)>;
    // Edits the given matches of one page's text together: for each whether it was done, or the
    // message why none was.
    using PageEdit = std::function<std::variant<QList<bool>, QString>(qint64 page, const QList<qbpdf::Range> &ranges)>;
    // What an action does once it may: edits, counting into the outcome.
    using Body = std::function<void(const RZPDFDocument &document, Outcome &outcome)>;

    Rows oneRow(qsizetype row) const;
    Rows allRows() const;
    Outcome replace(const Rows &rows, const QString &replacement);
    Outcome redact(const Rows &rows, Redaction::Mode mode);
    Outcome highlight(const Rows &rows, const Highlight &highlight);
    // Runs `edit` on each row still holding its match, last row first, as one step named
    // `stepName`, then searches again when the edits `changesText`; `refusal` is why nothing
    // may be done, if so.
    Outcome act(const Rows &rows, const std::optional<QString> &refusal, const Edit &edit, const QString &stepName,
                bool changesText);
    // Finds the match of every row first (last row first, each match taken by one row), then
    // edits the matches in page objects with `objectEdit` one by one and those of each page's
    // text with `pageEdit` all at once, as one step named `stepName`; then searches again.
    Outcome actByPage(const Rows &rows, const std::optional<QString> &refusal, const PageEdit &pageEdit,
                      const Edit &objectEdit, const QString &stepName);
    // Runs `body` as one step named `stepName` (named only when something was done) between the
    // search's action signals, unless `refusal` or a closed document stops it.
    Outcome run(const Rows &rows, const std::optional<QString> &refusal, const QString &stepName, bool changesText,
                const Body &body);
    std::optional<TextEditTarget> locate(const RZPDFDocument &document, const SearchRecord &record,
                                         const std::vector<TextEditTarget> &passed) const;
    // Where a row's match was when it was searched.
    TextEditTarget placeOf(const SearchRecord &record) const;
    bool replaceInTextBox(const TextEditTarget &target, const QString &replacement);

    std::weak_ptr<RZPDFDocument> m_document;
    DocumentSearch &m_search;
};
