/*
 * Edits one picture object of a page from the command line and saves the result to another path.
 * The arguments are checked in full before the document is opened, and the document's permissions
 * and the object's kind before anything is changed. All edits run inside one undo group, and a
 * selection follows the object through them, since the object may be replaced by another on the
 * way. The optional undo and redo come after the group is closed, and the bounds are printed from
 * the selection just before saving.
 */
#include "DocCommand.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/commands/ImageObjectCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZImprintKinds.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/ObjectSelection.h"
#include "model/view/editing/PageObjectEdits.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QHash>

namespace {

// Takes both options out of the list even when no filter is named, so that they do not count as
// positional arguments later. Without --amount the filter gets 0; without --filter the amount is
// dropped and there is no filter.
std::optional<ImageObjectCommands::Filter> takeFilter(QStringList &arguments)
{
    using Kind = RZImageEditing::Filter;
    static const QHash<QString, Kind> kinds{{QStringLiteral("grey"), Kind::Grey},
                                            {QStringLiteral("bw"), Kind::BlackAndWhite},
                                            {QStringLiteral("lightness"), Kind::Lightness},
                                            {QStringLiteral("downsample"), Kind::Downsample}};
    const QString name = DocArgs::takeOption(arguments, QStringLiteral("--filter"));
    const double amount = ImprintArgs::takeNumber(arguments, QStringLiteral("--amount")).value_or(0);
    if (name.isEmpty())
        return std::nullopt;
    if (!kinds.contains(name))
        throw DocUsageError{QStringLiteral("--filter takes grey, bw, lightness or downsample")};
    return ImageObjectCommands::Filter{kinds.value(name), amount};
}

// Changes one picture object of a page as the image tools and Expand Image do: a new picture
// (--picture, in --bounds when given), a filter over the picture, or enlarged to fill the page
// (--expand). An image of the page content becomes a picture object first. Prints the object's
// bounds afterwards and the undo step's name; --undo takes the change back, --redo makes it again.
int runImageObject(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const auto index = ImprintArgs::takeNumber(arguments, QStringLiteral("--index"));
    const QString picture = DocArgs::takeOption(arguments, QStringLiteral("--picture"));
    const auto origin = ImprintArgs::takePair(arguments, QStringLiteral("--origin"));
    const auto corner = ImprintArgs::takePair(arguments, QStringLiteral("--corner"));
    const auto filter = takeFilter(arguments);
    const bool expand = DocArgs::takeFlag(arguments, QStringLiteral("--expand"));
    const bool undo = DocArgs::takeFlag(arguments, QStringLiteral("--undo"));
    const bool redo = DocArgs::takeFlag(arguments, QStringLiteral("--redo"));
    DocArgs::expectPositional(arguments, 1);
    // Enlarging and changing exclude each other, and one of them must be asked for. With --expand
    // and --filter grey both sides of the comparison are true, with neither both are false, and
    // equal sides are refused. The two corners make sense just as a pair, so one without the other
    // is refused too.
    if (out.isEmpty() || pageNumber == 0 || !index || bool(origin) != bool(corner)
        || (expand == (!picture.isEmpty() || filter)))
        throw DocUsageError{QStringLiteral("image-object needs -o OUT, --page N, --index I and --expand, "
                                           "or --picture PATH [--origin X Y --corner X Y] and/or --filter F")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    if (!opened.document->permissions().canModify())
        throw DocFailure{QStringLiteral("The document does not allow changes.")};
    const auto page = ImprintArgs::page(*opened.document, pageNumber);
    // The number was parsed as a double and is cut to a whole one here: 2.7 names object 2.
    auto imprint = ImprintArgs::imprint(*page, qsizetype(*index));
    if (!RZImprintKinds::isPicture(imprint->kind()))
        throw DocFailure{QStringLiteral("Object %1 is not a picture.").arg(*index)};
    qbpdf::UndoManager &manager = opened.document->undoManager();
    // Needed beside `imprint` because the edits can put another object in its place. What is
    // printed at the end is looked up through this selection, so it must hold the object before
    // the first edit.
    ObjectSelection selection;
    selection.selectNoChange({imprint});
    // The conversion of a content image and the change itself both fall between this call and
    // endUndoGrouping, so that one undo takes back the two together.
    manager.beginUndoGrouping();
    if (expand) {
        ImageObjectCommands::expandImage(manager, selection, page->bounds(), QStringLiteral("Expand Image…"));
    } else {
        // An image of the page content is shown by a proxy, which is swapped for a real picture
        // object before the change. The swap can yield null, which is checked below together with
        // the picture file.
        if (PageObjectEdits::isContentImage(*imprint))
            imprint = PageObjectEdits::replaceImageProxyWithImageImprint(manager, imprint, &selection);
        QString error;
        // A null rep is normal when no --picture is given, as with a filter alone. It is a failure
        // just when a file was named, and then the reader's own message is preferred to the
        // general one.
        const auto rep = picture.isEmpty() ? nullptr : RZImageRep::fromFile(picture, &error);
        if (!imprint || (!picture.isEmpty() && !rep))
            throw DocFailure{error.isEmpty() ? QStringLiteral("The picture cannot be changed.") : error};
        // The corners may come in either order: --origin 200 300 --corner 100 100 gives the
        // rectangle from 100,100 to 200,300. Without them the object's present bounds are used.
        const QRectF bounds = origin ? QRectF(*origin, *corner).normalized() : imprint->geometry().bounds();
        ImageObjectCommands::changeImageRepForImprint(manager, imprint, rep, bounds, filter);
    }
    manager.endUndoGrouping();
    // Read before any undo, because afterwards the manager would name a different step or none.
    const QString name = manager.undoActionName();
    if (undo)
        manager.undo();
    if (redo)
        manager.redo();
    // Measured after undo and redo, so the line describes the object in the state that is saved,
    // not the state right after the edit.
    const QRectF b = selection.items().last()->geometry().drawnBounds();
    writeLine(QStringLiteral("image %1 %2 %3 %4 %5").arg(b.left()).arg(b.top()).arg(b.right()).arg(b.bottom())
                  .arg(page->imprints()->indexOf(selection.items().last()) + 1));
    writeLine(QStringLiteral("undo ") + name);
    saveDocument(*opened.document, out);
    return 0;
}

const DocCommand imageObjectCommand(
    "image-object",
    "image-object FILE -o OUT --page N --index I (--expand | [--picture PATH] [--origin X Y --corner X Y] "
    "[--filter grey|bw|lightness|downsample [--amount A]]) [--undo] [--redo]",
    "changes a picture object as the image tools do, or enlarges it to fill the page: image X0 Y0 X1 Y1 INDEX, undo NAME",
    runImageObject, DocCommand::Needs::Gui);

} // namespace
