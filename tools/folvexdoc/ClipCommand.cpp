/*
 * Draws one page, cropped to a rectangle, into PDF bytes and writes them to a file. runClip takes
 * its options out of the argument list first, because whatever is left is counted as the file
 * argument. Its own argument checks come before the document is opened, and the output file is
 * opened only once the drawing has succeeded.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"
#include "ViewCommandSupport.h"

#include "model/document/RZPDFDocument.h"
#include "render/RZPDFRenderer.h"

#include <QSaveFile>

namespace {

// The one-page PDF of a rectangle of a page that copies and scripts get: its page box is the
// rectangle (points, the page's visible area with its lower-left corner at the origin).
int runClip(QStringList arguments, const OpenAnswers &answers)
{
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const bool noImprints = DocArgs::takeFlag(arguments, QStringLiteral("--no-imprints"));
    const qsizetype at = arguments.indexOf(QStringLiteral("--rect"));
    // The last corner sits at index at + 4, so with --rect at 0 at least five arguments must
    // remain.
    if (pageNumber == 0 || out.isEmpty() || at < 0 || at + 4 >= arguments.size())
        throw DocUsageError{QStringLiteral("clip needs --page N, --rect X0 Y0 X1 Y1 and -o OUT.pdf")};
    double corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = numberArgument(arguments[at + 1 + i], QStringLiteral("--rect"));
    // The four numbers leave with the option; a negative one such as -5 would otherwise be
    // reported as an unknown option.
    arguments.remove(at, 5);
    DocArgs::expectPositional(arguments, 1);
    // The corners may come in either order: 100 200 50 80 becomes left 50, top 80, width 50,
    // height 120. After this, a rectangle with no width or no height is refused.
    const QRectF rect = QRectF(QPointF(corners[0], corners[1]), QPointF(corners[2], corners[3])).normalized();
    if (rect.isEmpty())
        throw DocUsageError{QStringLiteral("the rectangle is empty")};

    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto pages = chosenPages(*opened.document, pageNumber);
    RZPDFRenderer renderer;
    renderer.setPages({pages.front().second});
    renderer.setDrawImprints(!noImprints);
    renderer.setCropToBounds(true);
    const std::optional<QByteArray> pdf = renderer.pdfDataInRect(rect);
    if (!pdf)
        throw DocFailure{QStringLiteral("The page could not be drawn.")};
    QSaveFile file(out);
    // QSaveFile replaces the target only on commit, so a failed or short write leaves an existing
    // file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(*pdf) != pdf->size() || !file.commit())
        throw DocFailure{QStringLiteral("%1 could not be written.").arg(out)};
    writeLine(QStringLiteral("size %1 %2").arg(twoDecimals(rect.width()), twoDecimals(rect.height())));
    return 0;
}

const DocCommand clipCommand("clip", "clip FILE --page N --rect X0 Y0 X1 Y1 [--no-imprints] -o OUT.pdf",
                             "the one-page PDF of a rectangle of a page (with its page objects unless told)",
                             runClip, DocCommand::Needs::Gui);

} // namespace
