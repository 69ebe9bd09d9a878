/*
 * Prints how a signature field appears on its page, after optionally drawing the field, putting
 * ink into it or clearing it. The field comes either from a simulated use of the signature field
 * tool or from its index among the page's signature fields, and both ways continue through the
 * same code. Signatures are validated right after the document is opened, before a field is drawn
 * or looked up. Ink and undo come before the description, so the printed lines show the same state
 * that -o saves.
 */
#include "DocCommand.h"
#include "FieldTool.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/forms/SignatureFieldMarker.h"
#include "model/page/RZPDFAnnotationWidgetSignature.h"
#include "model/page/RZPDFPage.h"
#include "model/signature/SignatureFieldInk.h"
#include "model/view/tools/ToolRegistry.h"
#include "services/pageview/SignatureStatus.h"

#include <QBPDFKit/page/QBPDFImprint.h>

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// The page's signature fields in page order.
QList<std::shared_ptr<RZPDFAnnotationWidgetSignature>> signatureFields(RZPDFPage &page)
{
    QList<std::shared_ptr<RZPDFAnnotationWidgetSignature>> fields;
    for (const auto &imprint : *page.imprints()) {
        // Other imprints give a null cast and are skipped, so an index into this list counts
        // signature fields alone.
        if (auto field = std::dynamic_pointer_cast<RZPDFAnnotationWidgetSignature>(imprint))
            fields.append(std::move(field));
    }
    return fields;
}

// Prints the general field lines, then the appearance, the stamp if nothing is drawn, the marker
// and the stamp scale.
void describe(const std::shared_ptr<RZPDFAnnotationWidgetSignature> &signature)
{
    describeNewField({signature});
    const RZPDFAnnotationWidgetSignature &field = *signature;
    const QRectF rect = field.pdfImprint()->rect();
    const bool drawn = !SignatureFieldInk::currentDrawing(field).isEmpty();
    writeLine(u"appearance "_s + yesNo(drawn));
    // The field's own stamp is asked for only while nothing is drawn in it.
    const SignatureFieldMarker::Stamp stamp = drawn ? SignatureFieldMarker::Stamp::none : field.stamp();
    if (!drawn)
        writeLine(u"stamp "_s + SignatureFieldMarker::stampName(stamp));
    // There are three results: an undrawn field whose stamp shows no marker prints "none";
    // otherwise a size that yields arms prints brackets with the arm lengths, and a size that
    // yields none prints "rect". A drawn field always gets one of the last two.
    if (!drawn && !SignatureFieldMarker::showsMarker(stamp))
        writeLine(u"marker none"_s);
    else if (const auto arms = SignatureFieldMarker::arms(rect.size()))
        writeLine(u"marker brackets %1 %2"_s.arg(arms->horizontal).arg(arms->vertical));
    else
        writeLine(u"marker rect"_s);
    writeLine(u"stamp-scale "_s + QString::number(SignatureFieldMarker::stampScale(rect.size())));
}

// Serves both as the command's help and as the text of its usage error.
constexpr const char *sigFieldUsage = "sig-field FILE [-o OUT] --page N (--new --at X Y [--size W H] | --index I) "
                                      "[--apply INK.pdf | --clear] [--undo]";

// A field drawn with the signature field tool: a click at X Y, or a drag from there to the
// size's opposite corner (the field's top left at X Y).
std::shared_ptr<RZPDFAnnotationWidgetSignature> newField(const OpenedDocument &opened, qsizetype pageNumber, QPointF at,
                                                         const std::optional<QPointF> &size)
{
    // The y axis points up, so the height is subtracted to reach the lower right corner: from
    // (100, 700) with size 80 by 30 the release is at (180, 670). Without a size, press and
    // release are the same point, which makes it a click.
    const QPointF release = size ? at + QPointF(size->x(), -size->y()) : at;
    // The cast gives null when the tool made something other than a signature field; runSigField
    // turns that into a failure.
    return std::dynamic_pointer_cast<RZPDFAnnotationWidgetSignature>(
        drawFieldWithTool(opened, pageNumber, ToolRegistry::formSignature, at, release).first());
}

std::shared_ptr<RZPDFAnnotationWidgetSignature> fieldAtIndex(const QString &index, const OpenedDocument &opened,
                                                             qsizetype pageNumber)
{
    const auto fields = signatureFields(*chosenPages(*opened.document, pageNumber).front().second);
    const qsizetype at = DocArgs::indexFromZero(index);
    // The index counts from 0, so on a page with 2 signature fields 0 and 1 are accepted. A page
    // with none refuses every index.
    if (at < 0 || at >= fields.size())
        throw DocFailure{u"no signature field %1 on page %2"_s.arg(index).arg(pageNumber)};
    return fields.at(at);
}

// A signature field as the page shows it, after the pad's Apply (or an emptied pad) and undo.
int runSigField(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const bool isNew = DocArgs::takeFlag(arguments, u"--new"_s);
    const QString index = DocArgs::takeOption(arguments, u"--index"_s);
    const QString ink = DocArgs::takeOption(arguments, u"--apply"_s);
    const bool clear = DocArgs::takeFlag(arguments, u"--clear"_s);
    const bool undo = DocArgs::takeFlag(arguments, u"--undo"_s);
    const auto at = ImprintArgs::takePair(arguments, u"--at"_s);
    const auto size = ImprintArgs::takePair(arguments, u"--size"_s);
    DocArgs::expectPositional(arguments, 1);
    // The page counts from 1, and exactly one of --new and --index must be given. --at is required
    // with --new and refused without it, and --apply excludes --clear.
    if (pageNumber < 1 || isNew == !index.isEmpty() || isNew != at.has_value() || (!ink.isEmpty() && clear))
        throw DocUsageError{QString::fromUtf8(sigFieldUsage)};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    // The signatures checked, as the window checks them once the document is open.
    SignatureStatus::validateNow(*opened.document, {});
    const auto field = isNew ? newField(opened, pageNumber, *at, size) : fieldAtIndex(index, opened, pageNumber);
    if (!field)
        throw DocFailure{u"The signature field tool made no signature field."_s};
    if (!ink.isEmpty() || clear) {
        // Stays empty for --clear; applying an empty drawing is how the field is emptied.
        QByteArray drawing;
        if (!ink.isEmpty()) {
            QFile file(ink);
            if (!file.open(QIODevice::ReadOnly))
                throw DocFailure{u"cannot read "_s + ink};
            drawing = file.readAll();
        }
        if (!SignatureFieldInk::apply(opened.document, field, drawing))
            throw DocFailure{u"the signature could not be put into the field"_s};
        // Takes back one step, and only when ink was applied or cleared in this run.
        if (undo)
            opened.document->undoManager().undo();
    }
    describe(field);
    // Without -o the command only prints, and changes to the field are not written anywhere.
    if (!out.isEmpty())
        saveDocument(*opened.document, out);
    return 0;
}

const DocCommand sigFieldCommand("sig-field", sigFieldUsage,
                                 "a signature field's place, appearance, empty-field marker, stamp and stamp scale, after the pad's Apply",
                                 runSigField, DocCommand::Needs::Gui);

} // namespace
