/*
 * Applies one zoom command to a fresh ZoomModel and prints the resulting zoom and whether zooming
 * further in or out is possible. The arguments are taken apart first and must name exactly one
 * command. The fit commands also need the size of page 1, which they get through a PageLayout of
 * the opened document.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"
#include "ViewCommandSupport.h"

#include "model/document/RZPDFDocument.h"
#include "model/view/ZoomModel.h"

namespace {

// Removes "--name W H" and answers the size; none when absent.
std::optional<QSizeF> takeSize(QStringList &arguments, const QString &name)
{
    const qsizetype at = arguments.indexOf(name);
    if (at < 0)
        return std::nullopt;
    // Both values must exist behind the name: with the name at index 1 the list needs at least 4
    // entries.
    if (at + 2 >= arguments.size())
        throw DocUsageError{QStringLiteral("%1 needs a width and a height").arg(name)};
    const QSizeF size(numberArgument(arguments.at(at + 1), name), numberArgument(arguments.at(at + 2), name));
    // Removes the name and its two values, so that only FILE is left for the positional check.
    arguments.remove(at, 3);
    return size;
}

// One zoom command on page 1 of the document from a starting zoom: the zoom it leaves and
// whether zooming in and out stay possible.
int runZoom(QStringList arguments, const OpenAnswers &answers)
{
    const QString start = DocArgs::takeOption(arguments, QStringLiteral("--zoom"));
    const QString set = DocArgs::takeOption(arguments, QStringLiteral("--set"));
    const bool in = DocArgs::takeFlag(arguments, QStringLiteral("--in"));
    const bool out = DocArgs::takeFlag(arguments, QStringLiteral("--out"));
    const std::optional<QSizeF> fitPage = takeSize(arguments, QStringLiteral("--fit-page"));
    const std::optional<QSizeF> fitWidth = takeSize(arguments, QStringLiteral("--fit-width"));
    DocArgs::expectPositional(arguments, 1);
    // Each command given counts as 1 and the sum must be exactly 1: "--in --out" gives 2 and is
    // refused, as is a call with none. The branches below rely on this.
    if (int(!set.isEmpty()) + int(in) + int(out) + int(fitPage.has_value()) + int(fitWidth.has_value()) != 1)
        throw DocUsageError{QStringLiteral("zoom needs one of --set, --in, --out, --fit-page and --fit-width")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);

    ZoomModel zoom;
    // The starting zoom is set before the command, because zoomIn() and zoomOut() work from the
    // current zoom.
    if (!start.isEmpty())
        zoom.setZoom(float(numberArgument(start, QStringLiteral("--zoom"))));
    if (!set.isEmpty())
        zoom.setZoom(float(numberArgument(set, QStringLiteral("--set"))));
    else if (in)
        zoom.zoomIn();
    else if (out)
        zoom.zoomOut();
    else {
        // Empty options give single pages starting at page 1.
        PageLayout layout = layoutOf(*opened.document, {});
        // Only index 0 is read, since the fit is for page 1; this must come before fitPageSize()
        // uses the layout.
        layout.readPageSizes(*opened.document, {0});
        const QSizeF page = ZoomModel::fitPageSize(layout);
        // Here one of the two sizes is set, as the other commands were handled above, so without
        // fitPage the fitWidth value exists.
        if (fitPage)
            zoom.zoomToFit(*fitPage, page);
        else
            zoom.zoomToWidth(*fitWidth, page);
    }
    writeLine(QStringLiteral("zoom %1").arg(zoomText(zoom.zoom())));
    writeLine(QStringLiteral("in-ok %1").arg(yesNo(zoom.isZoomInOK())));
    writeLine(QStringLiteral("out-ok %1").arg(yesNo(zoom.isZoomOutOK())));
    return 0;
}

const DocCommand zoomCommand("zoom", "zoom FILE [--zoom Z] (--set V | --in | --out | --fit-page VW VH | --fit-width VW VH)",
                             "the page view's zoom after one zoom command on page 1", runZoom);

} // namespace
