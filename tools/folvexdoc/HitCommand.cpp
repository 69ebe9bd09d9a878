/*
 * Asks a page's objects which of them a point or a band selects, and prints those found, the
 * topmost one and, on request, the handle of a chosen object. Each object adds itself to a
 * collector that carries the question and the zoom, and the answers are read back from there. With
 * --width the arguments go untouched to the thumbnail grid's version of the command.
 */
#include "DocCommand.h"
#include "GridCommand.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZCollector.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"

namespace {

// Points are tried before sides, so where the two overlap the point wins. A negative index means
// no handle of that sort.
QString handleLine(const RZPDFImprint &imprint, QPointF at, float zoom)
{
    if (const int point = imprint.geometry().controlPointIndexAt(at, zoom); point >= 0)
        return QStringLiteral("handle point %1").arg(point);
    if (const int side = imprint.geometry().controlSideIndexAt(at, zoom); side >= 0)
        return QStringLiteral("handle side %1").arg(side);
    return QStringLiteral("handle none");
}

// What a click (or a rubber band) at a point in imprint space collects, as the page view asks:
// every object in drawing order, form fields dropped; the last one is on top.
int runHit(QStringList arguments, const OpenAnswers &answers)
{
    // With a width the question is about the thumbnail grid.
    if (arguments.contains(QStringLiteral("--width")))
        return runGridHit(arguments, answers);
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const auto at = ImprintArgs::takePair(arguments, QStringLiteral("--at"));
    const double zoom = ImprintArgs::takeNumber(arguments, QStringLiteral("--zoom")).value_or(1);
    const auto band = ImprintArgs::takePair(arguments, QStringLiteral("--band"));
    const auto selected = ImprintArgs::takeNumber(arguments, QStringLiteral("--selected"));
    DocArgs::expectPositional(arguments, 1);
    if (pageNumber == 0 || !at)
        throw DocUsageError{QStringLiteral("hit needs --page N and --at X Y")};
    if (zoom <= 0)
        throw DocUsageError{QStringLiteral("--zoom needs a positive factor")};

    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto page = ImprintArgs::page(*opened.document, pageNumber);
    const auto list = page->imprints();
    // The band starts at the point: "--at 10 20 --band 30 40" asks for x from 10 to 40 and y from
    // 20 to 60.
    const RZCollector::Arg question = band ? RZCollector::Arg(QRectF(*at, QSizeF(band->x(), band->y())))
                                           : RZCollector::Arg(*at);
    RZCollector collector(question, float(zoom), 0);
    for (const auto &imprint : *list)
        imprint->geometry().addIfSelected(collector);
    collector.removeFormWidgetSelectables();
    // The numbers are positions in the page's whole list, from 1, so dropped form fields leave
    // gaps: with a field second of three objects, the lines can read 1 and 3.
    for (const auto &imprint : collector.array())
        writeLine(QStringLiteral("%1 %2").arg(list->indexOf(imprint) + 1).arg(imprint->className()));
    const auto top = collector.top();
    writeLine(top ? QStringLiteral("top %1").arg(list->indexOf(top) + 1) : QStringLiteral("top none"));
    if (selected) {
        const auto imprint = ImprintArgs::imprint(*page, qsizetype(*selected));
        // The handle question is about the point even when a band was given, so it needs a
        // collector of its own.
        RZCollector handles(*at, float(zoom), 0);
        imprint->geometry().addIfControlPointSelected(handles);
        // handleLine is asked only when the object has reported a hit, and can still find neither
        // a point nor a side.
        writeLine(handles.top() ? handleLine(*imprint, *at, float(zoom)) : QStringLiteral("handle none"));
    }
    return 0;
}

const DocCommand hitCommand("hit",
                            "hit FILE --page N --at X Y [--zoom Z] [--band W H] [--selected I] | "
                            "hit FILE --width W --at X Y [--zoom Z] [--facing none|ltr|rtl]",
                            "the page objects a click or band collects, and the handle under it; with --width the "
                            "thumbnail grid's page or gap", runHit);

} // namespace
