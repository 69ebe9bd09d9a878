/*
 * Draws a callout by feeding made-up mouse events to the page view's callout tool, then saves the
 * document and prints the resulting geometry. The points from the command line are page points;
 * each is converted to view and window points before it is dispatched. The callout is looked up on
 * the page after the release, so the output shows what the tool made and not what was asked for.
 */
#include "DocCommand.h"
#include "HeadlessPageView.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/annotations/RZPDFAnnotationCallout.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/PointerEvent.h"
#include "model/view/tools/ToolRegistry.h"

#include <QBPDFKit/annotations/QBPDFAnnotationCallout.h>

using namespace Qt::StringLiterals;

namespace {

constexpr const char *usage = "callout FILE -o OUT --page N --press X Y [--drag X Y]… --release X Y";

QString pointText(QPointF point)
{
    return twoDecimals(point.x()) + u',' + twoDecimals(point.y());
}

// The callout the tool left on the page: the last one listed.
std::shared_ptr<RZPDFAnnotationCallout> lastCallout(RZPDFPage &page)
{
    // Searched from the end, so a callout added after older ones is found first. The result is
    // null when the page holds no callout.
    const auto list = page.imprints();
    for (auto it = list->crbegin(); it != list->crend(); ++it)
        if (auto callout = std::dynamic_pointer_cast<RZPDFAnnotationCallout>(*it))
            return callout;
    return nullptr;
}

// Draws a callout with the page view's callout tool: a press, drag steps and a release, then
// saves and prints its six points, its leader (/CL) and its rectangle.
int runCallout(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const auto press = ImprintArgs::takePair(arguments, u"--press"_s);
    QList<QPointF> drags;
    // Each pass takes one --drag pair out of the arguments and the loop ends when none is left, so
    // a callout can be drawn with no drag steps at all.
    while (const auto drag = ImprintArgs::takePair(arguments, u"--drag"_s))
        drags.append(*drag);
    const auto release = ImprintArgs::takePair(arguments, u"--release"_s);
    DocArgs::expectPositional(arguments, 1);
    if (out.isEmpty() || pageNumber == 0 || !press || !release)
        throw DocUsageError{QString::fromUtf8(usage)};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto page = ImprintArgs::page(*opened.document, pageNumber);
    HeadlessPageView view(opened.document, 1, EditingSettings());
    MouseDispatch dispatch(view);
    // The tool must be chosen before the first event, since the press goes to whichever tool is
    // set.
    dispatch.setPaletteItem(ToolRegistry::callout);
    double time = 0;
    // Builds the event for one page point. Each call moves the shared clock on by 0.1, so a press,
    // two drags and a release are stamped about 0.1, 0.2, 0.3 and 0.4 and the times keep rising.
    const auto eventAt = [&](QPointF point) {
        PointerEvent event;
        // The page number counts from 1 on the command line, but the view takes an index from 0.
        event.viewPoint = view.viewPointOnPage(pageNumber - 1, point);
        event.windowPoint = view.windowPoint(event.viewPoint);
        event.timestamp = time += 0.1;
        return event;
    };
    dispatch.mouseDown(eventAt(*press));
    for (const QPointF drag : drags)
        dispatch.mouseDragged(eventAt(drag));
    dispatch.mouseUp(eventAt(*release));
    view.resignViews();
    const auto callout = lastCallout(*page);
    // Checked before saving, so a failed drawing writes no OUT.
    if (!callout)
        throw DocFailure{u"The callout tool made no callout."_s};
    saveDocument(*opened.document, out);
    QStringList points;
    for (const QPointF point : callout->calloutPoints())
        points.append(pointText(point));
    writeLine(u"points "_s + points.join(u' '));
    QStringList leader;
    // The leader is read from the underlying PDF annotation, while the points above come from the
    // model object.
    for (const QPointF point : callout->pdfCallout()->arrowPoints())
        leader.append(pointText(point));
    writeLine(u"cl "_s + leader.join(u' '));
    // Built from a corner and a size, then printed as left, top, right and bottom.
    const QRectF rect(callout->pdfCallout()->location(), callout->pdfCallout()->size());
    writeLine(QStringList{u"rect"_s, twoDecimals(rect.left()), twoDecimals(rect.top()), twoDecimals(rect.right()),
                          twoDecimals(rect.bottom())}
                  .join(u' '));
    return 0;
}

const DocCommand calloutCommand("callout", usage, "draws a callout with the callout tool and prints its layout",
                                runCallout, DocCommand::Needs::Gui);

} // namespace
