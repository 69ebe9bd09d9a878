/*
 * Lays out a document's pages as a thumbnail grid without drawing it, and prints either the whole
 * grid or what lies under one point. runGrid and runGridHit both go through takeGridArgs and
 * layoutOf, so the same width, zoom and facing give both the same cells. Each takes its options
 * out of the argument list before expecting the file name alone.
 */
#include "GridCommand.h"
#include "OpenedDocument.h"

#include "model/commands/PageGridLayout.h"
#include "model/document/RZPDFDocument.h"

using namespace Qt::StringLiterals;

namespace {

struct GridArgs
{
    double width = 0;
    double zoom = 1;
    PageGridLayout::Facing facing = PageGridLayout::Facing::none;
};

// This also makes --width mandatory, as an absent option comes back empty and does not parse.
// Written as !(value > 0), the test refuses "nan" too, which value <= 0 would let through; the
// upper bound refuses infinity.
double positiveNumber(const QString &text, const QString &name)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !(value > 0) || value > 1e6)
        throw DocUsageError{QStringLiteral("%1 needs a positive number").arg(name)};
    return value;
}

GridArgs takeGridArgs(QStringList &arguments)
{
    GridArgs args;
    args.width = positiveNumber(DocArgs::takeOption(arguments, QStringLiteral("--width")), QStringLiteral("--width"));
    const QString zoom = DocArgs::takeOption(arguments, QStringLiteral("--zoom"));
    if (!zoom.isEmpty())
        args.zoom = positiveNumber(zoom, QStringLiteral("--zoom"));
    const QString facing = DocArgs::takeOption(arguments, QStringLiteral("--facing"));
    if (facing == u"ltr")
        args.facing = PageGridLayout::Facing::leftToRight;
    else if (facing == u"rtl")
        args.facing = PageGridLayout::Facing::rightToLeft;
    else if (!facing.isEmpty() && facing != u"none")
        throw DocUsageError{QStringLiteral("--facing takes none, ltr or rtl")};
    return args;
}

// The grid of the document's pages, as the thumbnails lay it out.
PageGridLayout layoutOf(const QString &path, const OpenAnswers &answers, const GridArgs &args, QSizeF *size)
{
    // The opened document is held only until this function returns, so the callers work from the
    // layout alone.
    const OpenedDocument opened = openDocument(path, answers);
    PageGridLayout layout;
    // Sizes and zoom have to be in place before format, whose result is the grid's size; the
    // callers read cells and hits after it.
    layout.setPageSizes(PageGridLayout::pageSizesOf(*opened.document));
    layout.setZoom(args.zoom);
    *size = layout.format(args.width, args.facing);
    return layout;
}

// "size W H", then "PAGE X Y W H" per cell from the top-left corner, y down (blanks -1).
int runGrid(QStringList arguments, const OpenAnswers &answers)
{
    const GridArgs args = takeGridArgs(arguments);
    DocArgs::expectPositional(arguments, 1);
    QSizeF size;
    const PageGridLayout layout = layoutOf(arguments.first(), answers, args, &size);
    writeLine(QStringLiteral("size %1 %2").arg(twoDecimals(size.width()), twoDecimals(size.height())));
    for (const PageGridLayout::Cell &cell : layout.cells())
        writeLine(QStringLiteral("%1 %2 %3 %4 %5")
                      .arg(cell.page)
                      .arg(twoDecimals(cell.rect.x()), twoDecimals(cell.rect.y()), twoDecimals(cell.rect.width()),
                           twoDecimals(cell.rect.height())));
    return 0;
}

const DocCommand gridCommand("grid", "grid FILE --width W [--zoom Z] [--facing none|ltr|rtl]",
                             "the thumbnail grid's size and cells (top-left origin, y down; blank cells -1)", runGrid);

} // namespace

int runGridHit(QStringList arguments, const OpenAnswers &answers)
{
    const GridArgs args = takeGridArgs(arguments);
    const qsizetype at = arguments.indexOf(QStringLiteral("--at"));
    // Both coordinates must follow --at. They are taken by position, so a negative one such as -5
    // is not mistaken for an option.
    if (at < 0 || at + 2 >= arguments.size())
        throw DocUsageError{QStringLiteral("hit needs --at X Y")};
    bool xOk = false;
    bool yOk = false;
    const QPointF point(arguments.at(at + 1).toDouble(&xOk), arguments.at(at + 2).toDouble(&yOk));
    if (!xOk || !yOk)
        throw DocUsageError{QStringLiteral("--at needs two numbers")};
    arguments.remove(at, 3);
    DocArgs::expectPositional(arguments, 1);
    QSizeF size;
    const PageGridLayout layout = layoutOf(arguments.first(), answers, args, &size);
    // The range's length serves as a tag: onPage means that the location is a page, anything else
    // that it is a gap. The location is printed as it comes, with no 1 added.
    const RZSignedRange hit = layout.hit(point);
    writeLine(QStringLiteral("%1 %2").arg(hit.length == PageGridLayout::onPage ? u"page"_s : u"gap"_s).arg(hit.location));
    return 0;
}
