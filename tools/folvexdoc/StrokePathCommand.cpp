/*
 * Prints the outline of one stroke object as text. The page and index options pick the object,
 * which has to be a stroke imprint, and its rendered paths are then written element by element
 * with the PDF path operators m, l, c and h as line prefixes. The document is only read.
 */
#include "DocCommand.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFStrokeImprint.h"
#include "model/page/RZPDFPage.h"

namespace {

// Writes the first count points as x y pairs; the caller passes how many of the element's points
// its kind uses.
QString points(const RZBezierPath::Element &element, int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << twoDecimals(element.points[size_t(i)].x()) << twoDecimals(element.points[size_t(i)].y());
    return texts.join(u' ');
}

// A stroke object's paths as drawn, in imprint space: one element a line, "//" between paths.
int runStrokePath(QStringList arguments, const OpenAnswers &answers)
{
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const auto index = ImprintArgs::takeNumber(arguments, QStringLiteral("--index"));
    DocArgs::expectPositional(arguments, 1);
    // A page number of 0 stands for no page given, so it gets the usage error too.
    if (pageNumber == 0 || !index)
        throw DocUsageError{QStringLiteral("stroke-path needs --page N and --index I")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto imprint = ImprintArgs::imprint(*ImprintArgs::page(*opened.document, pageNumber), qsizetype(*index));
    // The cast gives null for an object of another kind, which becomes the failure below.
    const auto stroke = std::dynamic_pointer_cast<RZPDFStrokeImprint>(imprint);
    if (!stroke)
        throw DocFailure{QStringLiteral("Object %1 is not a stroke.").arg(qsizetype(*index))};
    bool first = true;
    for (const RZBezierPath &path : stroke->renderedPaths()) {
        // Written before each path but the first, so the output neither starts nor ends with a
        // separator.
        if (!first)
            writeLine(QStringLiteral("//"));
        first = false;
        for (const RZBezierPath::Element &element : path.elements()) {
            switch (element.kind) {
            case RZBezierPath::Kind::Move: writeLine(QStringLiteral("m ") + points(element, 1)); break;
            case RZBezierPath::Kind::Line: writeLine(QStringLiteral("l ") + points(element, 1)); break;
            // A curve has two control points and an end point, hence six numbers on its line.
            case RZBezierPath::Kind::Curve: writeLine(QStringLiteral("c ") + points(element, 3)); break;
            case RZBezierPath::Kind::Close: writeLine(QStringLiteral("h")); break;
            }
        }
    }
    return 0;
}

const DocCommand strokePathCommand("stroke-path", "stroke-path FILE --page N --index I",
                                   "a stroke object's paths as drawn, one element a line", runStrokePath);

} // namespace
