/*
 * Reads and extends a document's bookmarks through OutlineModel, the model behind the bookmarks
 * pane. One command prints the tree flattened, with the level standing in for the nesting; the
 * other adds bookmarks in the order of the --page options and then saves. Page numbers are counted
 * from 1 on the command line and in the output, and from 0 in the model, so each crossing adds or
 * subtracts 1.
 */
#include "DocCommand.h"
#include "OneLineText.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/sidebar/OutlineModel.h"

#include <QBPDFKit/navigation/QBPDFOutline.h>

namespace {

// The outline as the bookmarks pane shows it, one item a line: level, page (from 1) and title.
int runOutline(QStringList arguments, const OpenAnswers &answers)
{
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const OutlineModel model(opened.document);
    for (const auto &[level, item] : model.itemsInTreeOrder()) {
        // A negative index means the item has no page to show and is printed as "-"; index 0
        // becomes page 1.
        const qint64 page = model.pageIndexOf(*item);
        // Tabs separate the columns, and oneLineText() escapes tabs and line breaks in the title,
        // so a line has three columns whatever the title contains.
        writeLine(QStringLiteral("%1\t%2\t%3")
                      .arg(level)
                      .arg(page < 0 ? QStringLiteral("-") : QString::number(page + 1), oneLineText(item->displayTitle())));
    }
    return 0;
}

// Adds a bookmark per --page N as the pane's Add command does, then saves.
int runBookmark(QStringList arguments, const OpenAnswers &answers)
{
    const QStringList pages = DocArgs::takeOptions(arguments, QStringLiteral("--page"));
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    DocArgs::expectPositional(arguments, 1);
    if (pages.isEmpty() || out.isEmpty())
        throw DocUsageError{QStringLiteral("bookmark needs --page N (repeatable) and -o OUT")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    OutlineModel model(opened.document);
    for (const QString &text : pages) {
        bool numeric = false;
        const qint64 page = text.toLongLong(&numeric);
        // Checked as each page's turn comes, so "--page 2 --page 99" prints a line for page 2
        // before it fails. Saving follows the loop, so in that case OUT is not written.
        if (!numeric || page < 1 || page > opened.document->pageCount())
            throw DocFailure{QStringLiteral("page %1 does not exist").arg(text)};
        const OutlineModel::Added added = model.addBookmarkToPage(page - 1);
        if (added.result == OutlineModel::AddResult::refused)
            throw DocFailure{QStringLiteral("The document's permissions do not allow adding bookmarks.")};
        // A bookmark that exists already is reported and is no error: the loop goes on, and the
        // document is saved even if nothing was added.
        writeLine(QStringLiteral("%1 %2").arg(added.result == OutlineModel::AddResult::added ? "added" : "exists").arg(page));
    }
    saveDocument(*opened.document, out);
    return 0;
}

const DocCommand outlineCommand("outline", "outline FILE", "prints the outline: level, page and title per item",
                                runOutline);
const DocCommand bookmarkCommand("bookmark", "bookmark FILE --page N... -o OUT",
                                 "adds a bookmark for each page as the bookmarks pane does, then saves", runBookmark,
                                 DocCommand::Needs::Gui);

} // namespace
