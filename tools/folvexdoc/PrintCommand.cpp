/*
 * Lays a document out on sheets of a chosen paper size, writes the sheets as one PDF and prints
 * the placement of each sheet as a line of text. runPrint first takes its options out of the
 * argument list, so that what remains can be checked to be the file name alone, and opens the
 * document after that. The scale and the page list are read last, because the list is checked
 * against the page count of the open document. Wrong arguments end in DocUsageError; a document
 * that can't be printed or a file that can't be written ends in DocFailure.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "services/pageview/PrintPaginator.h"

#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

const char *const printUsage = "usage: folvexdoc print FILE -o OUT.pdf [--pages LIST] [--paper W H] [--scale S] "
                               "[--notes] [--reduce-to-fit] [--orient]";

// Reads the numbers of --paper and --scale, which therefore share one range: above 0, up to and
// including 14400.
double positiveNumber(const QString &text)
{
    bool read = false;
    const double value = text.toDouble(&read);
    if (!read || !(value > 0) || value > 14400)
        throw DocUsageError{QString::fromLatin1(printUsage)};
    return value;
}

// "3,5" or "2-4,7": page numbers from 1, each within the document.
QList<qint64> pageIndexes(const QString &list, qint64 pageCount)
{
    QList<qint64> indexes;
    for (const QString &item : list.split(u',')) {
        // A single number gives one part that is both first and last, so "5" is the range 5 to 5.
        // An empty item, as in "3,,5" or "-4", doesn't read as a number and is refused.
        const QStringList ends = item.split(u'-');
        bool firstRead = false;
        bool lastRead = false;
        const qint64 first = ends.first().toLongLong(&firstRead);
        const qint64 last = ends.last().toLongLong(&lastRead);
        if (ends.size() > 2 || !firstRead || !lastRead || first < 1 || last < first)
            throw DocUsageError{u"--pages takes page numbers like 3,5 or 2-4"_s};
        // Checked before the loop, so a huge upper end can't fill the list first.
        if (last > pageCount)
            throw DocFailure{u"The document has no page %1."_s.arg(last)};
        // "2-4,7" gives the indexes 1, 2, 3, 6. Order and repeats are kept as typed: "4,2-4" gives
        // 3, 1, 2, 3.
        for (qint64 number = first; number <= last; ++number)
            indexes.append(number - 1);
    }
    return indexes;
}

// Prints the document as the page view paginates it, one sheet per page, into a PDF file.
int runPrint(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    const QString pages = DocArgs::takeOption(arguments, u"--pages"_s);
    const QString scale = DocArgs::takeOption(arguments, u"--scale"_s);
    QSizeF paper(612, 792);
    if (const qsizetype given = arguments.indexOf(u"--paper"_s); given >= 0) {
        // Both values must follow the option: with --paper at index 3, index 5 has to exist, so a
        // list of five entries is refused.
        if (given + 2 >= arguments.size())
            throw DocUsageError{QString::fromLatin1(printUsage)};
        paper = {positiveNumber(arguments.at(given + 1)), positiveNumber(arguments.at(given + 2))};
        // The option goes together with its two values; left behind, they would count as
        // positional arguments below.
        arguments.remove(given, 3);
    }
    PrintOptions options;
    options.notes = DocArgs::takeFlag(arguments, u"--notes"_s);
    options.reduceToFit = DocArgs::takeFlag(arguments, u"--reduce-to-fit"_s);
    options.orientationAdjust = DocArgs::takeFlag(arguments, u"--orient"_s);
    DocArgs::expectPositional(arguments, 1);
    if (out.isEmpty())
        throw DocUsageError{QString::fromLatin1(printUsage)};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    if (!opened.document->permissions().canPrint())
        throw DocFailure{u"The document's security settings do not allow printing it."_s};
    RZPDFBackgroundPageRenderer renderer(1, 0);
    const PrintPaginator paginator(renderer, opened.document, options, paper, scale.isEmpty() ? 1 : positiveNumber(scale),
                                   pages.isEmpty() ? QList<qint64>() : pageIndexes(pages, opened.document->pageCount()));
    if (paginator.sheetCount() == 0)
        throw DocFailure{u"The document has no pages to print."_s};

    // QSaveFile writes to a temporary file and replaces OUT only on commit, so a failure before
    // that leaves an existing OUT as it was.
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        throw DocFailure{u"Cannot write %1."_s.arg(out)};
    const auto blank = paginator.write(file, false);
    // An empty result means the writing failed, and commit is then not tried. Otherwise the result
    // holds the indexes of the pages that could not be drawn.
    if (!blank || !file.commit())
        throw DocFailure{u"Cannot write %1."_s.arg(out)};
    for (qint64 number = 1; number <= paginator.sheetCount(); ++number) {
        const PrintSheet sheet = paginator.sheet(number);
        // Fields in order: sheet number, page number from 1, x, y, width, height, scale, rotation.
        writeLine(u"sheet %1 %2 %3 %4 %5 %6 %7 %8"_s.arg(number).arg(sheet.pageIndex + 1)
                      .arg(twoDecimals(sheet.rect.x()), twoDecimals(sheet.rect.y()), twoDecimals(sheet.rect.width()),
                           twoDecimals(sheet.rect.height()), twoDecimals(sheet.scale))
                      .arg(sheet.rotation));
    }
    // Pages that could not be drawn give a warning only; the file is already in place and the
    // command still returns 0.
    for (const qint64 index : *blank)
        qWarning("Page %lld could not be drawn; its sheet is blank.", index + 1);
    return 0;
}

// The option list stands here and in printUsage, so a new option has to be added to both.
const DocCommand printCommand("print", "print FILE -o OUT.pdf [--pages LIST] [--paper W H] [--scale S] [--notes] "
                                       "[--reduce-to-fit] [--orient]",
                              "prints the pages as the page view paginates them into a PDF (Letter paper unless given)",
                              runPrint, DocCommand::Needs::Gui);

} // namespace
