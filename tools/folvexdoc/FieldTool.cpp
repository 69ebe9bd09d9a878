/*
 * Draws a form field by sending a press and a release through the page view's own mouse handling,
 * then prints the outcome. drawFieldWithTool() builds a headless view for the one gesture and
 * reads the new objects from the selection the tool leaves behind. describeNewField() relies on
 * the list that function returns, which is never empty and starts with the field.
 */
#include "FieldTool.h"

#include "DocCommand.h"
#include "HeadlessPageView.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/imprints/RZPDFImprint.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/PointerEvent.h"

#include <QBPDFKit/page/QBPDFImprint.h>

using namespace Qt::StringLiterals;

QList<std::shared_ptr<RZPDFImprint>> drawFieldWithTool(const OpenedDocument &opened, qsizetype pageNumber, int tool,
                                                       QPointF press, QPointF release)
{
    ImprintArgs::page(*opened.document, pageNumber);
    HeadlessPageView view(opened.document, 1, EditingSettings());
    MouseDispatch dispatch(view);
    // The tool has to be chosen before the press, since that is the event it acts on.
    dispatch.setPaletteItem(tool);
    view.setFirstPageInView(pageNumber - 1);
    // Takes a point from page space to the view and from there to the window, because the event
    // carries both. Pages count from 1 in the arguments and from 0 in the view, so page 3 is index
    // 2.
    const auto eventAt = [&](QPointF point, double time) {
        PointerEvent event;
        event.viewPoint = view.viewPointOnPage(pageNumber - 1, point);
        event.windowPoint = view.windowPoint(event.viewPoint);
        event.timestamp = time;
        return event;
    };
    // No move is sent in between, so the two end points alone describe the gesture. The second
    // time is later than the first, as for a real button.
    dispatch.mouseDown(eventAt(press, 0.1));
    dispatch.mouseUp(eventAt(release, 0.2));
    const auto &made = dispatch.selection().items();
    // An empty selection, or one whose first object has no field name, means that the gesture made
    // no field.
    if (made.isEmpty() || !made.first()->fieldName())
        throw DocFailure{u"The form tool made no field."_s};
    // Returned by value: the copied shared pointers keep the objects alive after the view and the
    // dispatch end here.
    return made;
}

namespace {

QString fileRect(const RZPDFImprint &item)
{
    // The output holds edges and not sizes: a rectangle at 10, 20 that is 100 wide and 30 high
    // gives the edges 10, 20, 110 and 50.
    const QRectF rect = item.pdfImprint()->rect();
    return u"%1 %2 %3 %4"_s.arg(twoDecimals(rect.left()), twoDecimals(rect.top()), twoDecimals(rect.right()),
                                twoDecimals(rect.bottom()));
}

} // namespace

void describeNewField(const QList<std::shared_ptr<RZPDFImprint>> &made)
{
    // The list must not be empty, since first() has no answer for that; a list with the field
    // alone prints no label line.
    const RZPDFImprint &field = *made.first();
    writeLine(u"field %1 %2"_s.arg(field.fieldName().value_or(QString()), fileRect(field)));
    for (const auto &label : made.sliced(1))
        writeLine(u"label %1 %2"_s.arg(label->displayStringRep(), fileRect(*label)));
}
