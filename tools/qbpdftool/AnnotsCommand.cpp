/*
 * Lists the annotations of a PDF, page by page, as plain text. The lines are gathered in one
 * buffer and written together at the end.
 */
#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>

namespace {

QByteArray annotationLine(int pageNumber, int index, QBPDFAnnotation &annotation)
{
    const QString subtype = annotation.annotationTypeName();
    const QRectF box = annotation.rect();
    QByteArray line = QByteArray::number(pageNumber) + ' ' + QByteArray::number(index) + ' '
                      + (subtype.isEmpty() ? QByteArray("-") : subtype.toUtf8());
    // The box is printed as two corners, not as a size: x 10, y 20, width 30, height 40 prints 10
    // 20 40 60.
    for (const double value : {box.x(), box.y(), box.x() + box.width(), box.y() + box.height()})
        line += ' ' + qbpdf::trimmedFloatBytes(value);
    // An annotation without an F entry prints 0, so each line keeps the same number of columns.
    return line + ' ' + QByteArray::number(annotation.annotDict()->integerFor(QStringLiteral("F")).value_or(0)) + '\n';
}

// One line per annotation: "PAGE INDEX SUBTYPE X0 Y0 X1 Y1 F", PAGE and INDEX from 1.
int runAnnots(const QStringList &arguments)
{
    ToolArgs::expectPositional(arguments, 1);
    const auto document = openedDocument(arguments.first());
    QByteArray output;
    for (const auto &page : document->pages()) {
        // The index starts again on each page, so only page and index together name an annotation.
        int index = 0;
        for (const auto &annotation : page->annotationImprints())
            output += annotationLine(int(page->pageNumber()) + 1, ++index, *annotation);
    }
    writeStdout(output);
    return 0;
}

const ToolCommand annotsCommand("annots", "annots FILE", runAnnots, ToolCommand::Needs::PdfOnly);

}
