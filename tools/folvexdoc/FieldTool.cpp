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

std::shared_ptr<RZPDFImprint> drawFieldWithTool(const OpenedDocument &opened, qsizetype pageNumber, int tool,
                                                QPointF press, QPointF release)
{
    ImprintArgs::page(*opened.document, pageNumber);
    HeadlessPageView view(opened.document, 1, EditingSettings());
    MouseDispatch dispatch(view);
    dispatch.setPaletteItem(tool);
    view.setFirstPageInView(pageNumber - 1);
    const auto eventAt = [&](QPointF point, double time) {
        PointerEvent event;
        event.viewPoint = view.viewPointOnPage(pageNumber - 1, point);
        event.windowPoint = view.windowPoint(event.viewPoint);
        event.timestamp = time;
        return event;
    };
    dispatch.mouseDown(eventAt(press, 0.1));
    dispatch.mouseUp(eventAt(release, 0.2));
    const auto &made = dispatch.selection().items();
    if (made.isEmpty() || !made.first()->fieldName())
        throw DocFailure{u"The form tool made no field."_s};
    return made.first();
}

void describeNewField(const RZPDFImprint &field)
{
    const QRectF rect = field.pdfImprint()->rect();
    writeLine(u"field %1 %2 %3 %4 %5"_s.arg(field.fieldName().value_or(QString()), twoDecimals(rect.left()),
                                            twoDecimals(rect.top()), twoDecimals(rect.right()),
                                            twoDecimals(rect.bottom())));
}
