/*
 * Lists the stationery papers, makes a new document of one paper page, and inserts such a page
 * into an existing document. All three number the papers by their position in
 * PaperType::paperTypes(), so an index printed by the listing is what the other two commands take.
 * Those two first strip their options from the arguments, then require exactly one positional,
 * build the page through StationeryPage and save the result under the -o name.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/commands/StationeryPage.h"
#include "model/document/RZPDFDocument.h"
#include "model/stationery/PaperType.h"

using namespace Qt::StringLiterals;

namespace {

QString kindName(PaperKind::Style style)
{
    switch (style) {
    case PaperKind::Style::lined:
        return u"lined"_s;
    case PaperKind::Style::graph:
        return u"graph"_s;
    case PaperKind::Style::blank:
        break;
    }
    return u"blank"_s;
}

// A paper type's index, or a usage error.
PaperType paperAt(const QString &text)
{
    // With three types, for example, 0 to 2 are accepted and 3 is the first index refused.
    const qsizetype index = DocArgs::indexFromZero(text);
    if (index >= PaperType::paperTypes().size())
        throw DocUsageError{u"there are %1 paper types, numbered from 0"_s.arg(PaperType::paperTypes().size())};
    return PaperType::paperTypes().at(index);
}

// Removes "--size W H" and returns the size (none given: an empty size).
QSizeF takeSize(QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(u"--size"_s);
    if (at < 0)
        return {};
    bool okWidth = false;
    bool okHeight = false;
    // value() gives an empty string past the end of the list, so a "--size" with one or no number
    // after it fails the conversion and ends in the usage error instead of an out-of-range access.
    const QSizeF size(arguments.value(at + 1).toDouble(&okWidth), arguments.value(at + 2).toDouble(&okHeight));
    if (!okWidth || !okHeight)
        throw DocUsageError{u"--size needs a width and a height in points"_s};
    // Takes out the option and both numbers together; anything left behind would count as a
    // positional argument later.
    arguments.remove(at, 3);
    return size;
}

QString takeOut(QStringList &arguments)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    if (out.isEmpty())
        throw DocUsageError{u"-o OUT is needed"_s};
    return out;
}

int runPaperTypes(QStringList arguments, const OpenAnswers &)
{
    DocArgs::expectPositional(arguments, 0);
    const auto &types = PaperType::paperTypes();
    for (qsizetype index = 0; index < types.size(); ++index) {
        const PaperType &paper = types.at(index);
        // The three texts go in with one arg() call, so a percent sign and digit inside a name is
        // not taken for a placeholder. Trimming drops the space that an empty name would leave at
        // the end.
        writeLine(u"%1 %2 %3 %4"_s.arg(index).arg(kindName(paper.kind.style), PaperType::colorName(paper.color),
                                               paper.kind.name).trimmed());
    }
    return 0;
}

// A new document of one page of the paper, as File ▸ New makes it, saved as OUT.
int runPaper(QStringList arguments, const OpenAnswers &)
{
    const bool landscape = DocArgs::takeFlag(arguments, u"--landscape"_s);
    const QSizeF asked = takeSize(arguments);
    const QString out = takeOut(arguments);
    DocArgs::expectPositional(arguments, 1);
    const PaperType paper = paperAt(arguments.first());
    // isEmpty() holds when either side is zero or negative, so "--size 0 500" also falls back to
    // 612 by 792 points, which is US Letter.
    QSizeF size = PaperType::usableSize(asked.isEmpty() ? QSizeF(612, 792) : asked);
    // Swapped after the usable size is settled: the default becomes 792 by 612. A size given as
    // wider than high is turned upright by the flag.
    if (landscape)
        size.transpose();
    const auto document = StationeryPage::newDocument(paper, size);
    if (!document)
        throw DocFailure{u"The stationery page could not be made."_s};
    saveDocument(*document, out);
    writeLine(u"page %1 %2"_s.arg(twoDecimals(size.width()), twoDecimals(size.height())));
    return 0;
}

// New Page from Stationery: a page of the paper inserted after page N, saved as OUT.
int runStationeryPage(QStringList arguments, const OpenAnswers &answers)
{
    const bool landscape = DocArgs::takeFlag(arguments, u"--landscape"_s);
    const QString paperText = DocArgs::takeOption(arguments, u"--paper"_s);
    const QString afterText = DocArgs::takeOption(arguments, u"--after"_s);
    const QString out = takeOut(arguments);
    DocArgs::expectPositional(arguments, 1);
    if (paperText.isEmpty() || afterText.isEmpty())
        throw DocUsageError{u"stationery-page needs --paper INDEX and --after N"_s};
    const PaperType paper = paperAt(paperText);
    bool ok = false;
    const qint64 after = afterText.toLongLong(&ok);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    RZPDFDocument &document = *opened.document;
    // A number that did not parse is reported only here, after opening, because the message names
    // the document's page count.
    if (!ok || after < 0 || after > document.pageCount())
        throw DocUsageError{u"--after needs a page number from 0 to %1"_s.arg(document.pageCount())};
    const auto page = StationeryPage::pageFrom(document, paper, StationeryPage::pageSizeFor(document, landscape));
    if (!page)
        throw DocFailure{u"The stationery page could not be made."_s};
    // Users count pages from 1 and the call takes an index from 0: "--after 3" passes 2, and
    // "--after 0" passes -1 to put the page in front of the first one.
    if (!StationeryPage::insertPagesAfter(document, {page}, after - 1))
        throw DocFailure{u"The document's permissions do not allow changing its pages."_s};
    saveDocument(document, out);
    writeLine(u"pages %1"_s.arg(document.pageCount()));
    return 0;
}

const DocCommand paperTypesCommand("paper-types", "paper-types", "lists the stationery papers: INDEX KIND COLOR NAME",
                                   runPaperTypes);
const DocCommand paperCommand("paper", "paper INDEX [--size W H] [--landscape] -o OUT.pdf",
                              "makes a new document of one stationery page", runPaper, DocCommand::Needs::Gui);
const DocCommand stationeryPageCommand("stationery-page", "stationery-page FILE --paper INDEX [--landscape] --after N -o OUT",
                                       "inserts a stationery page after page N", runStationeryPage, DocCommand::Needs::Gui);

} // namespace
