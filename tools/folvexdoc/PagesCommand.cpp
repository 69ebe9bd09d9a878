/*
 * Lists the pages of a document or, when -o is present, carries out one change to its page list. A
 * change runs in a fixed order: take the options, require exactly one operation, open the
 * document, call PageListCommands, save, and print the resulting selection. Page indexes count
 * from 0 in the options and in the printed selection, while the listing numbers pages from 1.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/commands/PageListCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/pages/RZPageSelection.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Shown both in the command's registration and as the error for a wrong mix of options, so the two
// cannot differ.
constexpr const char *usage
    = "pages FILE [-o OUT (--move I,... --gap G | --delete I,... | --rotate I,... --by 90|-90 | --insert F... --after I "
      "| --copy-into OTHER --pages I,... --gap G)]";

// "2,3,7" as indexes from 0.
QList<qint64> indexList(const QString &text)
{
    // Order and duplicates are kept, and empty parts are dropped: "3,,2,3" gives 3, 2, 3, while
    // "," leaves nothing and is refused.
    QList<qint64> indexes;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts))
        indexes.append(DocArgs::indexFromZero(part));
    if (indexes.isEmpty())
        throw DocUsageError{QStringLiteral("a list of page indexes from 0 is needed, as 2,3")};
    return indexes;
}

qint64 gapOption(QStringList &arguments, const QString &name)
{
    const QString text = DocArgs::takeOption(arguments, name);
    bool ok = false;
    const qint64 gap = text.toLongLong(&ok);
    // The gap names the page it follows, so 0 lies behind the first page and -1 before it. There
    // is no upper check here, as the page count is not known yet.
    if (!ok || gap < -1)
        throw DocUsageError{QStringLiteral("%1 needs a page index from 0, or -1 for before the first page").arg(name)};
    return gap;
}

// Removes "--insert F…": every argument after it up to the next option.
QStringList takeFiles(QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--insert"));
    if (at < 0)
        return {};
    QStringList files;
    // takeAt shrinks the list, so the next file is again at the same position, and the index of
    // --insert itself stays valid for the removal after the loop.
    while (at + 1 < arguments.size() && !arguments.at(at + 1).startsWith(u"--"_s) && arguments.at(at + 1) != u"-o"_s)
        files.append(arguments.takeAt(at + 1));
    arguments.removeAt(at);
    if (files.isEmpty())
        throw DocUsageError{QStringLiteral("--insert needs one file or more")};
    return files;
}

// One page-list command, run as the window's thumbnails run it; prints the selection it leaves.
int runOperation(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const QString move = DocArgs::takeOption(arguments, QStringLiteral("--move"));
    const QString remove = DocArgs::takeOption(arguments, QStringLiteral("--delete"));
    const QString rotate = DocArgs::takeOption(arguments, QStringLiteral("--rotate"));
    const QString copyInto = DocArgs::takeOption(arguments, QStringLiteral("--copy-into"));
    // The options above and their values are already gone, so file names on both sides of them
    // join into one list. FILE must therefore stand before --insert or behind an option still in
    // the list, such as --after I.
    const QStringList files = takeFiles(arguments);
    // Kept as a flag of its own because -1 is a valid gap and cannot also mean that none was
    // given.
    const bool gapGiven = arguments.contains(QStringLiteral("--gap")) || arguments.contains(QStringLiteral("--after"));
    const qint64 gap = gapGiven ? gapOption(arguments, arguments.contains(QStringLiteral("--gap")) ? QStringLiteral("--gap")
                                                                                                 : QStringLiteral("--after"))
                                : -1;
    const QString by = DocArgs::takeOption(arguments, QStringLiteral("--by"));
    const QString copied = DocArgs::takeOption(arguments, QStringLiteral("--pages"));
    DocArgs::expectPositional(arguments, 1);
    const int chosen = int(!move.isEmpty()) + int(!remove.isEmpty()) + int(!rotate.isEmpty()) + int(!copyInto.isEmpty())
                       + int(!files.isEmpty());
    // Moving, copying and inserting need a place to put pages; deleting and rotating do not, so
    // they pass without a gap.
    if (chosen != 1 || out.isEmpty() || (!move.isEmpty() && !gapGiven) || (!copyInto.isEmpty() && !gapGiven)
        || (!files.isEmpty() && !gapGiven))
        throw DocUsageError{QString::fromUtf8(usage)};

    const OpenedDocument opened = openDocument(arguments.first(), answers);
    RZPDFDocument &document = *opened.document;
    // Points at the document to save and to count the selection in: the opened one, except with
    // --copy-into, where it is switched to the target.
    RZPDFDocument *written = &document;
    // Declared outside the branches because written may point into it until the end of the
    // function.
    OpenedDocument other;
    PageListCommands::Outcome outcome;
    if (!move.isEmpty()) {
        outcome = PageListCommands::movePages(document, indexList(move), gap);
    } else if (!remove.isEmpty()) {
        outcome = PageListCommands::deletePages(document, indexList(remove));
    } else if (!rotate.isEmpty()) {
        bool ok = false;
        const qint64 degrees = by.toLongLong(&ok);
        if (!ok || (degrees != 90 && degrees != -90))
            throw DocUsageError{QStringLiteral("--by needs 90 or -90")};
        outcome = PageListCommands::rotatePages(document, indexList(rotate), degrees);
    } else if (!files.isEmpty()) {
        // Attempts count from 1: with two passwords, attempts 1 and 2 use entries 0 and 1, and
        // attempt 3 returns nothing to try. The file name is ignored, so each file is offered the
        // same list.
        const auto passwords = [&answers](const QString &, int attempt) -> std::optional<QString> {
            if (attempt > answers.passwords.size())
                return std::nullopt;
            return answers.passwords.at(attempt - 1);
        };
        // Images go onto pages the size of the page they follow (the first page's at the start).
        outcome = PageListCommands::insertFiles(document, files, gap,
                                                PageListCommands::imagePageSize(document, std::max<qint64>(gap, 0)),
                                                passwords);
        // Printed before the outcome is checked, so refused files are named even when the whole
        // insertion fails.
        for (const QString &refused : std::as_const(outcome.refusedFiles))
            writeLine(QStringLiteral("refused %1").arg(refused));
    } else {
        other = openDocument(copyInto, answers);
        written = other.document.get();
        outcome = PageListCommands::copyPagesInto(document, indexList(copied), *other.document, gap);
    }
    // A refusal leaves before the save, so no output is written; the selection is read only once
    // the outcome has passed this test.
    if (!outcome)
        throw DocFailure{*outcome.refusal};
    saveDocument(*written, out);
    QStringList selected;
    for (const qint64 index : PageListCommands::selectedIndexes(*outcome.selection, written->pageCount()))
        selected.append(QString::number(index));
    writeLine(QStringLiteral("selected %1").arg(selected.join(u',')));
    return 0;
}

// One line per page: its number from 1, the size of its bounds and its rotation.
int runPages(QStringList arguments, const OpenAnswers &answers)
{
    // Only looks for -o and leaves it in the list, since runOperation takes it out itself.
    if (arguments.contains(QStringLiteral("-o")))
        return runOperation(arguments, answers);
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    qsizetype number = 0;
    for (const auto &page : opened.document->pages()) {
        const QRectF bounds = page->bounds();
        writeLine(QStringLiteral("%1 %2 %3 %4")
                      .arg(++number)
                      .arg(twoDecimals(bounds.width()), twoDecimals(bounds.height()))
                      .arg(page->rotationAngle()));
    }
    return 0;
}

const DocCommand pagesCommand("pages", usage,
                              "page sizes and rotations; with -o a change of the page list, printing the selection",
                              runPages, DocCommand::Needs::Gui);

} // namespace
