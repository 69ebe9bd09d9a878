/*
 * Replays a stored reply of the OCR service against a page, so that zone reading can be tried
 * without asking the service. The reply is read and parsed before the document is opened, which
 * means a bad reply is reported first. The zones are then handed to the page's OCR object and read
 * back from it for printing.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "services/ocr/RZPDFPageOCR.h"

#include <QFile>
#include <QJsonDocument>

namespace {

// Reads a recorded zone-analysis reply of the OCR service for a page and lists its zones:
// "TYPE X Y W H CELLS", in reply order.
int runZones(QStringList arguments, const OpenAnswers &answers)
{
    const QString replyPath = DocArgs::takeOption(arguments, QStringLiteral("--reply"));
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    DocArgs::expectPositional(arguments, 1);
    // Page number 0 is how a missing --page arrives here; zones belong to one page, so there is no
    // listing for the whole document.
    if (replyPath.isEmpty() || pageNumber == 0)
        throw DocUsageError{QStringLiteral("zones needs --page N and --reply JSON")};
    QFile replyFile(replyPath);
    if (!replyFile.open(QIODevice::ReadOnly))
        throw DocFailure{QStringLiteral("The reply file %1 cannot be read.").arg(replyPath)};
    QJsonParseError error{};
    const QJsonDocument reply = QJsonDocument::fromJson(replyFile.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        throw DocFailure{QStringLiteral("The reply is no JSON: %1.").arg(error.errorString())};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    if (pageNumber > opened.document->pageCount())
        throw DocFailure{QStringLiteral("The document has no page %1.").arg(pageNumber)};
    // The typed number was checked against the page count just above, so subtracting 1 gives a
    // valid index.
    const auto ocr = RZPDFPageOCR::forPage(opened.document->pageAtIndex(pageNumber - 1));
    // Goes through toVariant() because zonesFromReply() takes a QVariant, the form in which the
    // ocr-service command gets its live replies.
    ocr->setOcrZones(OCRZone::zonesFromReply(reply.toVariant()));
    for (const OCRZone &zone : ocr->ocrZones()) {
        writeLine(QStringList{OCRZone::typeName(zone.type), twoDecimals(zone.rect.x()), twoDecimals(zone.rect.y()),
                              twoDecimals(zone.rect.width()), twoDecimals(zone.rect.height()),
                              QString::number(zone.tableCells.size())}
                      .join(u' '));
    }
    return 0;
}

const DocCommand zonesCommand("zones", "zones FILE --page N --reply JSON",
                              "lists the OCR zones of a recorded service reply for the page", runZones);

} // namespace
