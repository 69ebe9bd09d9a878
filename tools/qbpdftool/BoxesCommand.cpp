#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>

namespace {

QByteArray corners(const QRectF &box)
{
    QByteArray text;
    for (const double value : {qbpdf::minX(box), qbpdf::minY(box), qbpdf::maxX(box), qbpdf::maxY(box)})
        text += ' ' + qbpdf::trimmedFloatBytes(value);
    return text;
}

// One line per page: "N media X0 Y0 X1 Y1 crop X0 Y0 X1 Y1 rotate R", the crop box as far as
// it lies on the media box.
int runBoxes(const QStringList &arguments)
{
    ToolArgs::expectPositional(arguments, 1);
    const auto document = openedDocument(arguments.first());
    QByteArray output;
    for (const auto &page : document->pages()) {
        output += QByteArray::number(page->pageNumber() + 1) + " media" + corners(page->mediaBox()) + " crop"
                  + corners(page->visibleArea()) + " rotate " + QByteArray::number(page->rotationAngle()) + '\n';
    }
    writeStdout(output);
    return 0;
}

const ToolCommand boxesCommand("boxes", "boxes FILE", runBoxes, ToolCommand::Needs::PdfOnly);

}
