/*
 * Measures the straight line between two page points and prints its label, its angle and the ends
 * of its dimension line. The points, units and zoom are taken out of the argument list first, and
 * the file is opened only once they have passed their checks. One measurement object then gives
 * all three output lines, and the document is not saved.
 */
#include "DocCommand.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/RZPDFMeasurement.h"

#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

namespace {

// Removes "--name X Y" and returns the point; a usage error when absent.
QPointF takePoint(QStringList &arguments, const QString &name)
{
    const std::optional<QPointF> point = ImprintArgs::takePair(arguments, name);
    if (!point)
        throw DocUsageError{u"measure needs %1 X Y"_s.arg(name)};
    return *point;
}

// The measuring tool's line from one page point to another: its label, as the page's scale or
// the chosen units write it, and its direction in degrees.
int runMeasure(QStringList arguments, const OpenAnswers &answers)
{
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const QPointF from = takePoint(arguments, u"--from"_s);
    const QPointF to = takePoint(arguments, u"--to"_s);
    // Without --units the value is 0 and without --zoom the factor is 1; a fraction given for
    // --units is cut, so 1.9 counts as 1.
    const qint64 units = qint64(ImprintArgs::takeNumber(arguments, u"--units"_s).value_or(0));
    const double zoom = ImprintArgs::takeNumber(arguments, u"--zoom"_s).value_or(1);
    DocArgs::expectPositional(arguments, 1);
    if (pageNumber < 1)
        throw DocUsageError{u"measure needs --page N"_s};
    // Written as a negated comparison so that a NaN, for which every comparison is false, is
    // refused along with zero and negative factors.
    if (!(zoom > 0) || zoom > 64)
        throw DocUsageError{u"--zoom takes a number above 0, at most 64"_s};

    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto page = ImprintArgs::page(*opened.document, pageNumber);
    const auto pdfPage = page->pdfPage();
    // Pages count from 1 on the command line and from 0 here, so --page 3 passes 2. A page without
    // a PDF page behind it is measured with no page scale.
    RZPDFMeasurement measurement(pageNumber - 1, from, pdfPage ? pdfPage->measurements() : nullptr);
    measurement.setEndPoint(to);
    writeLine(u"label "_s + measurement.labelString(units));
    const RZPDFMeasurement::Drawing drawn = measurement.drawing(float(zoom), {}, page->bounds());
    writeLine(u"angle "_s + twoDecimals(measurement.angleDegrees()));
    writeLine(u"dimension %1 %2 %3 %4"_s.arg(twoDecimals(drawn.dimension.x1()), twoDecimals(drawn.dimension.y1()),
                                               twoDecimals(drawn.dimension.x2()), twoDecimals(drawn.dimension.y2())));
    return 0;
}

const DocCommand measureCommand(
    "measure", "measure FILE --page N --from X Y --to X Y [--units 0|1|2] [--zoom Z]",
    "the measuring tool's label, angle and dimension line for a line on a page (page points, y up)", runMeasure);

} // namespace
