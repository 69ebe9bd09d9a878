/*
 * Adds a picture to one page of a document and saves the result under another option's path.
 * runAddImage takes the options out of the arguments, so that the file name alone is left to
 * check, and then loads the picture, opens the document, places the imprint and saves. Bad usage
 * and an unreadable picture are thrown as different error types, both before the document is
 * opened.
 */
#include "DocCommand.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"


namespace {

// Places a picture on a page and saves: at its own size at the cropped media box origin unless
// told where, how large and how turned.
int runAddImage(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const QString imagePath = DocArgs::takeOption(arguments, QStringLiteral("--image"));
    const auto at = ImprintArgs::takePair(arguments, QStringLiteral("--at"));
    const auto size = ImprintArgs::takePair(arguments, QStringLiteral("--size"));
    const double rotation = ImprintArgs::takeNumber(arguments, QStringLiteral("--rotate")).value_or(0);
    const bool locked = DocArgs::takeFlag(arguments, QStringLiteral("--locked"));
    DocArgs::expectPositional(arguments, 1);
    // A page number of 0 counts as none given.
    if (out.isEmpty() || pageNumber == 0 || imagePath.isEmpty())
        throw DocUsageError{QStringLiteral("add-image needs -o OUT, --page N and --image IMG")};
    // Tested only when the option is given; otherwise the picture's own size is used below.
    if (size && (size->x() <= 0 || size->y() <= 0))
        throw DocUsageError{QStringLiteral("--size needs a positive width and height")};

    QString error;
    const auto rep = RZImageRep::fromFile(imagePath, &error);
    if (!rep)
        throw DocFailure{error};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto page = ImprintArgs::page(*opened.document, pageNumber);
    const auto imprint = RZPDFImprint::imprintWithImageRep(rep, page);
    imprint->setBeingInitialized(true);
    const QPointF origin = at.value_or(QPointF(0, 0));
    const QPointF extent = size.value_or(QPointF(rep->size().width(), rep->size().height()));
    // The rectangle is given by two opposite corners: --at 50 100 with --size 200 80 runs from
    // (50, 100) to (250, 180). The rotation is passed along separately and does not change these
    // corners.
    imprint->geometry().setRectControlPointsOrigin(origin, origin + extent, float(rotation));
    imprint->storedForm().setLocked(locked);
    // The imprint goes in after its geometry and lock are set, and before the save, which would
    // otherwise miss it. The index is kept for the report.
    const qsizetype index = page->insertImprintOnTop(imprint);
    saveDocument(*opened.document, out);
    ImprintArgs::reportAdded(pageNumber, index, *imprint);
    return 0;
}

const DocCommand addImageCommand(
    "add-image", "add-image FILE -o OUT --page N --image IMG [--at X Y] [--size W H] [--rotate DEG] [--locked]",
    "places a picture on a page", runAddImage);

} // namespace
