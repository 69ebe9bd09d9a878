/*
 * Finds and replaces text on one page, one occurrence at a time, and saves the result. Each pass
 * searches the current page text from a moving start position, which steps over both finished
 * replacements and occurrences that could not be replaced.
 */
#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

namespace {

// Replaces each occurrence of the text in the page text by the new text and saves.
int runReplaceText(const QStringList &given)
{
    QStringList arguments = given;
    const qsizetype pageNumber = ToolArgs::takePageNumber(arguments);
    const QString found = ToolArgs::takeOption(arguments, u"--find"_s);
    const QString replacement = ToolArgs::takeOption(arguments, u"--with"_s);
    ToolArgs::expectPositional(arguments, 2);
    // An empty text would match at every position.
    if (found.isEmpty())
        throw ToolUsageError{u"--find needs a text"_s};
    const auto document = openedDocument(arguments[0]);
    const auto page = documentPage(document, pageNumber);
    page->prepareForSelection();
    // Each replacement reads the page anew; the occurrences counted first bound the passes.
    const qsizetype occurrences = page->pageString().count(found);
    qsizetype from = 0;
    qsizetype replaced = 0;
    for (qsizetype pass = 0; pass < occurrences; ++pass) {
        page->prepareForSelection();
        const qsizetype at = page->pageString().indexOf(found, from);
        // The count includes overlapping matches, so it can exceed the passes needed: "aa" counts
        // twice in "aaa", but after the first replacement no second one is left.
        if (at < 0)
            break;
        if (page->replaceText(qbpdf::Range{at, found.size()}, replacement)) {
            ++replaced;
            // The search goes on behind the new text, so a replacement that contains the old one
            // is not replaced again: with "a" to "aa" at position 0, the next search starts at 2.
            from = at + replacement.size();
        } else {
            from = at + found.size();
        }
    }
    // Some occurrences may have been skipped; only when none was replaced does the command fail,
    // and then nothing is written.
    if (replaced == 0)
        throw ToolFailure{u"no replaceable occurrence of \"%1\" on page %2"_s.arg(found).arg(pageNumber)};
    writeToolFile(arguments[1], document->changedDocData());
    return 0;
}

const ToolCommand replaceTextCommand("replace-text", "replace-text IN OUT --page N --find OLD --with NEW",
                                     runReplaceText);

}
