/*
 * Runs one image operation on a picture object and reports the pictures it changed. runImageOp
 * takes the general options out of the argument list, checks the document, the object and the
 * pixel budget, and hands the rest to run. That picks the operation, parses its own options and
 * numbers and returns the changed pictures. Each is then described by writeImage from both its
 * drawn pixels and the image stored in the PDF, before an optional undo and the save.
 */
#include "DocCommand.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/commands/ImageToolCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZImageEditing.h"
#include "model/imprints/RZImprintKinds.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "platform/UserDefaults.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QHash>

namespace {

using Scope = ImageToolCommands::Scope;

// Leaving the option out means the chosen picture alone. An unknown word is refused here, since
// the lookup would otherwise yield a default value without any sign of the mistake.
Scope takeScope(QStringList &arguments)
{
    static const QHash<QString, Scope> scopes{
        {QStringLiteral("image"), Scope::Image}, {QStringLiteral("page"), Scope::Page},
        {QStringLiteral("document"), Scope::Document}};
    const QString name = DocArgs::takeOption(arguments, QStringLiteral("--scope"));
    if (name.isEmpty())
        return Scope::Image;
    if (!scopes.contains(name))
        throw DocUsageError{QStringLiteral("--scope takes image, page or document")};
    return scopes.value(name);
}

double number(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        throw DocUsageError{QStringLiteral("'%1' is not a number").arg(text)};
    return value;
}

// The operation's arguments after its name, as numbers; exactly `count` of them.
QList<double> operands(const QStringList &arguments, qsizetype count)
{
    // The file and the operation's name are still in front, so crop with its four numbers needs a
    // list of 6. The operation's options must be taken out before this call, as a leftover one is
    // counted like a number and refused.
    if (arguments.size() != count + 2)
        throw DocUsageError{QStringLiteral("%1 takes %2 numbers").arg(arguments.at(1)).arg(count)};
    QList<double> values;
    for (qsizetype i = 2; i < arguments.size(); ++i)
        values.append(number(arguments.at(i)));
    return values;
}

// --mono is looked for first. Given together with --gray it returns at once and leaves --gray in
// the list, where the operand count in run then refuses it.
ImageOps::Colour takeColour(QStringList &arguments)
{
    if (DocArgs::takeFlag(arguments, QStringLiteral("--mono")))
        return ImageOps::Colour::Mono;
    return DocArgs::takeFlag(arguments, QStringLiteral("--gray")) ? ImageOps::Colour::Grey : ImageOps::Colour::Keep;
}

// Each branch first removes its own options, then has operands check and convert what is left, and
// returns the pictures to report. The scope matters to adjust and resample, which ask for their
// targets with it; crop and transparent work on the given picture whatever the scope. Each
// operation gets the pixel budget as well.
ImageToolCommands::Items run(qbpdf::UndoManager &undo, QStringList &arguments,
                             const std::shared_ptr<RZPDFImprint> &imprint, Scope scope, qint64 budget)
{
    const QString op = arguments.value(1);
    if (op == u"crop") {
        const bool fit = DocArgs::takeFlag(arguments, QStringLiteral("--fit"));
        const QList<double> v = operands(arguments, 4);
        const auto cropped = ImageToolCommands::crop(
            undo, imprint, QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3])).normalized(), fit, nullptr, budget);
        if (!cropped)
            throw DocFailure{QStringLiteral("The rectangle misses the picture.")};
        return {cropped};
    }
    if (op == u"adjust") {
        const QList<double> v = operands(arguments, 3);
        return ImageToolCommands::apply(
            undo, ImageToolCommands::targets(imprint, scope),
            [v](const QImage &image) { return ImageOps::adjust(image, v[0], v[1], v[2]); },
            ImageToolCommands::adjustName(), nullptr, 100, budget);
    }
    if (op == u"resample") {
        const auto ppi = ImprintArgs::takeNumber(arguments, QStringLiteral("--ppi"));
        const ImageOps::Colour colour = takeColour(arguments);
        // Without --jpeg the value is 100, the same that adjust and transparent pass.
        const int jpeg = int(ImprintArgs::takeNumber(arguments, QStringLiteral("--jpeg")).value_or(100));
        // Called for its check alone: once the options are out, just the file and the operation
        // may be left, so a stray word ends in a usage error.
        operands(arguments, 0);
        // The present resolution comes from the chosen picture's pixels and its bounds on the
        // page, not from the other targets.
        const qint64 current = RZImageEditing::dpi(ImageToolCommands::pixelsOf(imprint, budget).size(),
                                                   imprint->geometry().bounds().size());
        if (!ppi || *ppi <= 0)
            throw DocUsageError{QStringLiteral("resample needs --ppi D")};
        // Also keeps the division below from running with zero.
        if (current <= 0)
            throw DocFailure{QStringLiteral("The picture has no resolution to lower.")};
        // One ratio serves all targets. If the chosen picture has 300 and --ppi is 150, the ratio
        // is 0.5, and it is applied to the other pictures of the page or document too, whatever
        // resolution they have themselves.
        const double ratio = *ppi / double(current);
        return ImageToolCommands::apply(
            undo, ImageToolCommands::targets(imprint, scope),
            [ratio, colour](const QImage &image) { return ImageOps::resample(image, ratio, colour); },
            ImageToolCommands::resampleName(), nullptr, jpeg, budget);
    }
    if (op == u"transparent") {
        const double tolerance = ImprintArgs::takeNumber(arguments, QStringLiteral("--tolerance")).value_or(0);
        const QList<double> v = operands(arguments, 2);
        // The position is in whole pixels of the image, and the conversion cuts off fractions:
        // 10.9 becomes 10.
        const QPoint at{int(v[0]), int(v[1])};
        return ImageToolCommands::apply(
            undo, {imprint}, [at, tolerance](const QImage &image) { return ImageOps::makeTransparent(image, at, tolerance); },
            ImageToolCommands::makeTransparentName(), nullptr, 100, budget);
    }
    throw DocUsageError{QStringLiteral("OP is crop, adjust, resample or transparent")};
}

// Gives the words of the last output column. The switch has no default, so that a compiler can
// warn when the enumeration gains a value that is not handled; `unknown` leaves by the break and
// meets the fallback below.
QString compressionName(QBPDFImage::CompressionType type)
{
    using enum QBPDFImage::CompressionType;
    switch (type) {
    case flate:
        return QStringLiteral("flate");
    case jpeg:
        return QStringLiteral("jpeg");
    case jpeg2000:
        return QStringLiteral("jpeg2000");
    case ccitt:
        return QStringLiteral("ccitt");
    case lzw:
        return QStringLiteral("lzw");
    case jbig2:
        return QStringLiteral("jbig2");
    case rle:
        return QStringLiteral("rle");
    case other:
        return QStringLiteral("other");
    case unknown:
        break;
    }
    return QStringLiteral("unknown");
}

// The picture's one stored image; none when it shows more or fewer.
std::shared_ptr<QBPDFImage> storedImage(const RZPDFImprint &picture)
{
    // The image is looked up on the first page of the document behind the picture. Any link of
    // that chain may be missing, and the list is then empty and the result null, the same as for
    // several images. Callers must be ready for null.
    const auto engine = picture.pdfImprint();
    const auto content = engine && engine->document() ? engine->document()->pageAtIndex(0) : nullptr;
    const auto images = content ? content->images() : QList<std::shared_ptr<QBPDFImage>>();
    return images.size() == 1 ? images.first() : nullptr;
}

// As stored: a picture with transparency keeps 8-bit levels beside its soft mask, whatever its colours.
void writeImage(const RZPDFDocument &document, const std::shared_ptr<RZPDFImprint> &picture)
{
    // A picture without a page prints 0 for both page and object number, which cannot be mistaken
    // for a real position since those count from 1.
    const auto page = picture->page();
    const auto stored = storedImage(*picture);
    // Size and colour are taken from these computed pixels, while bits and compression come from
    // the stored image when there is exactly one. Without it the bits are derived from the pixel
    // depth: 1 for a 1-bit image and 8 for any other, so a 32-bit image counts as 8 bits per
    // component.
    const QImage image = picture->content().computeImageRep();
    writeLine(QStringLiteral("image %1 %2 %3 %4 %5 %6 %7")
                  .arg(page ? document.indexOfPage(page) + 1 : 0)
                  .arg(page ? page->imprints()->indexOf(picture) + 1 : 0)
                  .arg(image.width())
                  .arg(image.height())
                  .arg(stored ? qint64(stored->bitspercomponent()) : (image.depth() == 1 ? 1 : 8))
                  .arg(image.allGray() ? QStringLiteral("gray") : QStringLiteral("rgb"))
                  .arg(stored ? compressionName(stored->compressionType()) : QStringLiteral("none")));
}

// Runs one image tool on a picture object, its page or its document, as the window does: one
// undo step. Prints each changed picture (page, object number, pixel size, bits, colour,
// compression) and the step's name; --undo takes the step back. A picture over the pixel budget
// is refused.
int runImageOp(QStringList arguments, const OpenAnswers &answers)
{
    // The general options have to go first, because run expects the operation's name at index 1,
    // right behind the file.
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const auto index = ImprintArgs::takeNumber(arguments, QStringLiteral("--index"));
    const Scope scope = takeScope(arguments);
    const bool undo = DocArgs::takeFlag(arguments, QStringLiteral("--undo"));
    // Just a lower limit can be checked here, as the operation's own options and numbers are still
    // in the list. operands does the exact count later.
    if (out.isEmpty() || pageNumber == 0 || !index || arguments.size() < 2)
        throw DocUsageError{QStringLiteral("image-op needs FILE -o OUT --page N --index I and an operation")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    if (!opened.document->permissions().canModify())
        throw DocFailure{QStringLiteral("The document does not allow changes.")};
    const auto page = ImprintArgs::page(*opened.document, pageNumber);
    const auto imprint = ImprintArgs::imprint(*page, qsizetype(*index));
    if (!RZImprintKinds::isPicture(imprint->kind()))
        throw DocFailure{QStringLiteral("Object %1 is not a picture.").arg(*index)};
    // The budget comes from the user's settings. The chosen picture is tested before any work on
    // it, and the same limit is passed on to run.
    const qint64 budget = ImageToolCommands::pixelBudget(UserDefaults::standard());
    if (!ImageToolCommands::withinBudget(imprint, budget))
        throw DocFailure{ImageToolCommands::tooLargeMessage(budget)};
    qbpdf::UndoManager &manager = opened.document->undoManager();
    const ImageToolCommands::Items changed = run(manager, arguments, imprint, scope, budget);
    // Reported before the undo, so these lines show what the operation did even when --undo takes
    // it out of the saved file.
    for (const auto &picture : changed)
        writeImage(*opened.document, picture);
    // An operation may leave nothing to undo, for which the line says none instead of naming a
    // step.
    writeLine(QStringLiteral("undo ") + (manager.canUndo() ? manager.undoActionName() : QStringLiteral("none")));
    if (undo)
        manager.undo();
    saveDocument(*opened.document, out);
    return 0;
}

const DocCommand imageOpCommand(
    "image-op",
    "image-op FILE -o OUT --page N --index I [--scope image|page|document] OP [--undo], OP one of "
    "crop X0 Y0 X1 Y1 [--fit], adjust SKEW EXPOSURE CONTRAST, resample --ppi D [--gray|--mono] [--jpeg Q], "
    "transparent X Y --tolerance T",
    "runs an image tool as one undo step: image PAGE INDEX W H BPC COLOR FILTER per changed picture, undo NAME|none",
    runImageOp, DocCommand::Needs::Gui);

} // namespace
