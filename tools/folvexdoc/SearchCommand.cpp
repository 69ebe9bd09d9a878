/*
 * Searches a document's text and page objects and prints the matches, or acts on them and saves
 * the result. Both commands go through runSearch, which returns the opened document together with
 * a finished search over it. The acting command gives both to SearchActions, then waits for the
 * search once more so that its final count is settled. Each command takes its own options out of
 * the argument list before calling runSearch, which accepts nothing but the file name after
 * removing --text and --case.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/search/DocumentSearch.h"
#include "model/search/SearchActions.h"
#include "model/search/SnippetBuilder.h"
#include "model/view/editing/MarkupChoice.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"

#include <QBPDFKit/support/UndoManager.h>

using namespace Qt::StringLiterals;

namespace {

// The search both commands make: --text T and --case taken out, FILE opened and searched through.
struct SearchRun
{
    // Declared before the search, so the search is destroyed first, while the document it was made
    // for is still held here.
    OpenedDocument opened;
    std::unique_ptr<DocumentSearch> search;
};

SearchRun runSearch(QStringList &arguments, const OpenAnswers &answers)
{
    const QString text = DocArgs::takeOption(arguments, u"--text"_s);
    const bool matchCase = DocArgs::takeFlag(arguments, u"--case"_s);
    if (text.isEmpty())
        throw DocUsageError{u"search needs --text T"_s};
    DocArgs::expectPositional(arguments, 1);
    SearchRun run;
    run.opened = openDocument(arguments.first(), answers);
    run.search = std::make_unique<DocumentSearch>(run.opened.document);
    // The flag is passed inverted: without --case the second argument is true.
    run.search->start(text, !matchCase);
    // Blocks until the search is done, so callers can read counts and rows straight away.
    run.search->waitForFinished();
    return run;
}

// A row's snippet on one line, the match between <b> and </b>.
QString snippetLine(const SearchRecord &record, qsizetype length)
{
    const auto snippet = SnippetBuilder::build(*record.text, record.location, length);
    QString line = snippet.text;
    // The closing tag goes in first, because inserting the opening one would move the match's end
    // by three. With a match at 4 of length 3, "</b>" is put at 7 and then "<b>" at 4.
    line.insert(snippet.matchStart + snippet.matchLength, u"</b>"_s);
    line.insert(snippet.matchStart, u"<b>"_s);
    for (QChar &c : line) {
        // Tabs and line breaks become spaces too, which keeps the tab-separated columns of a row
        // intact.
        if (c.isSpace())
            c = u' ';
    }
    return line;
}

void writeCount(const DocumentSearch &search)
{
    writeLine(u"count %1"_s.arg(search.count()));
}

int runSearchCommand(QStringList arguments, const OpenAnswers &answers)
{
    const bool rows = DocArgs::takeFlag(arguments, u"--rows"_s);
    SearchRun run = runSearch(arguments, answers);
    writeCount(*run.search);
    writeLine(u"pages %1"_s.arg(run.search->pagesWithResults()));
    if (!rows)
        return 0;
    // The length of the searched text is taken as the length of the match in every row.
    const qsizetype length = run.search->searchText().size();
    for (qsizetype row = 0; row < run.search->count(); ++row) {
        const SearchRecord &record = *run.search->record(row);
        const QString where = record.isObjectMatch() ? u"object %1"_s.arg(record.imprint + 1) : u"text"_s;
        // Rows, pages and objects are printed counting from 1. The last two values are filled in
        // by a single arg() call, so a "%1" inside the snippet is not mistaken for a place marker.
        writeLine(u"%1\t%2\t%3\t%4\t%5"_s.arg(row + 1)
                      .arg(record.page + 1)
                      .arg(record.location)
                      .arg(where, snippetLine(record, length)));
    }
    return 0;
}

// Takes "--name N" and returns the row N (from 1) as an index from 0; -1 when absent.
qsizetype takeRow(QStringList &arguments, const QString &name)
{
    const QString value = DocArgs::takeOption(arguments, name);
    if (value.isEmpty())
        return -1;
    bool ok = false;
    const qsizetype row = value.toLongLong(&ok);
    // "1" gives 0 and "5" gives 4; "0" is refused, so a returned -1 can only mean that the option
    // was not given.
    if (!ok || row < 1)
        throw DocUsageError{name + u" needs a row number from 1"_s};
    return row - 1;
}

int runSearchAct(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    // Noted before the option is taken, so that an empty replacement still counts as a chosen
    // action and the matches are replaced with nothing.
    const bool hasReplaceAll = arguments.contains(u"--replace-all"_s);
    const QString replaceAll = DocArgs::takeOption(arguments, u"--replace-all"_s);
    // --replace-row N R: the row, then the replacement.
    qsizetype replaceRow = -1;
    QString replacement;
    if (const qsizetype at = arguments.indexOf(u"--replace-row"_s); at >= 0) {
        if (at + 2 >= arguments.size())
            throw DocUsageError{u"--replace-row needs N and R"_s};
        // The replacement is taken out first, which leaves an ordinary option and value for
        // takeRow. In "--replace-row 2 new" with the option at 0, "new" is removed from 2 and
        // "--replace-row 2" remains.
        replacement = arguments.takeAt(at + 2);
        replaceRow = takeRow(arguments, u"--replace-row"_s);
    }
    const bool redactAll = DocArgs::takeFlag(arguments, u"--redact-all"_s);
    const qsizetype redactRow = takeRow(arguments, u"--redact-row"_s);
    const bool erase = DocArgs::takeFlag(arguments, u"--erase"_s);
    const bool highlightAll = DocArgs::takeFlag(arguments, u"--highlight-all"_s);
    const QString kindName = DocArgs::takeOption(arguments, u"--kind"_s);
    const bool undo = DocArgs::takeFlag(arguments, u"--undo"_s);
    // Counts the actions asked for; none, or more than one, is a usage error. --erase and --kind
    // only qualify an action and are not counted.
    const int chosen = int(hasReplaceAll) + int(replaceRow >= 0) + int(redactAll) + int(redactRow >= 0)
                        + int(highlightAll);
    if (out.isEmpty() || chosen != 1)
        throw DocUsageError{u"search-act needs -o OUT and one action"_s};
    // Without --kind the markup is a highlight. The name is checked whichever action was chosen,
    // and before the document is opened.
    const auto kind = TextMarkup::kindNamed(kindName.isEmpty() ? u"highlight"_s : kindName);
    if (!kind)
        throw DocUsageError{u"--kind is highlight, underline, strikeout or squiggly"_s};

    SearchRun run = runSearch(arguments, answers);
    SearchActions actions(run.opened.document, *run.search);
    const Redaction::Mode mode = erase ? Redaction::Mode::erase : Redaction::Mode::block;
    SearchActions::Outcome outcome;
    if (hasReplaceAll)
        outcome = actions.replaceAll(replaceAll);
    else if (replaceRow >= 0)
        outcome = actions.replaceRow(replaceRow, replacement);
    else if (redactAll)
        outcome = actions.redactAll(mode);
    else if (redactRow >= 0)
        outcome = actions.redactRow(redactRow, mode);
    else {
        // In the colour the window's highlight menus give the kind.
        QBPreferencesManager preferences(UserDefaults::standard());
        const MarkupChoice choice = MarkupChoice::forKind(
            *kind, UserDefaults::standard(),
            {preferences.customHighlightColor(), preferences.customHighlightColor2(), preferences.customHighlightColor3()});
        outcome = actions.highlightAll({choice.kind, choice.color});
    }
    // A refusal ends the command, with nothing saved, only if no match was acted on. After partial
    // work the command goes on and reports how many matches are left.
    if (outcome.refusal && outcome.acted == 0)
        throw DocFailure{*outcome.refusal};
    // The search the action asked for, or one over the result.
    run.search->waitForFinished();
    writeLine(u"acted %1"_s.arg(outcome.acted));
    writeLine(u"left %1"_s.arg(outcome.left));
    const bool redacting = redactAll || redactRow >= 0;
    // Lines about remaining matches are printed for replacing and redacting, not for highlighting.
    const bool editing = redacting || hasReplaceAll || replaceRow >= 0;
    for (const QString &line : SearchActions::leftMatchLines(outcome, run.search->searchText())) {
        if (editing)
            writeLine((redacting ? u"could not be removed: "_s : u"could not be replaced: "_s) + line);
    }
    // Count and undo name are printed before any --undo, so they describe the document with the
    // action applied.
    writeCount(*run.search);
    qbpdf::UndoManager &manager = run.opened.document->undoManager();
    writeLine(u"undo "_s + (manager.canUndo() ? manager.undoActionName() : u"none"_s));
    // The undo comes before the save, so with --undo the file is written from the document after
    // the step was taken back.
    if (undo && manager.canUndo())
        manager.undo();
    saveDocument(*run.opened.document, out);
    // What was redacted is saved, but a match left readable fails the command.
    if (const auto left = SearchActions::leftMessage(outcome, run.search->searchText(), true); redacting && left)
        throw DocFailure{*left};
    return 0;
}

const DocCommand searchCommand("search", "search FILE --text T [--case] [--rows]",
                               "searches the pages' text and page objects: count, pages and the rows in context",
                               runSearchCommand, DocCommand::Needs::Gui);

const DocCommand searchActCommand(
    "search-act",
    "search-act FILE -o OUT --text T (--replace-all R | --replace-row N R | --redact-all [--erase] | --redact-row N "
    "[--erase] | --highlight-all [--kind highlight|underline|strikeout|squiggly]) [--case] [--undo]",
    "replaces, redacts or highlights the matches of a search, then saves", runSearchAct, DocCommand::Needs::Gui);

} // namespace
