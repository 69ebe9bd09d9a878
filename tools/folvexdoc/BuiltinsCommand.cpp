/*
 * Prints the bounds of each built-in shape and the row count of the proofreader grid, which is
 * read from --data or else from the application's bundled data.
 */
#include "DocCommand.h"

#include "model/imprints/ImprintGeometry.h"
#include "model/imprints/RZPDFStrokeImprint.h"
#include "model/library/LibraryContents.h"
#include "platform/ApplicationInfo.h"

namespace {

// The built-in shapes with their control points' box, then the size of the proofreader grid.
int runBuiltins(QStringList arguments, const OpenAnswers &)
{
    QString data = DocArgs::takeOption(arguments, QStringLiteral("--data"));
    DocArgs::expectPositional(arguments, 0);
    if (data.isEmpty())
        data = ApplicationInfo::bundledDataPath();
    // Matched to the shapes by position, so the names must follow the order of builtinShapes and
    // there must be one for each shape it returns.
    static const char *const names[] = {"rectangle", "oval", "line", "roundedRectangle"};
    const auto shapes = LibraryContents::builtinShapes();
    for (qsizetype index = 0; index < shapes.size(); ++index) {
        // The box is printed as left, top, right and bottom, not as a width and height: a box at
        // 10, 20 that is 30 wide and 40 high ends in 40 and 60.
        const QRectF box = shapes[index]->geometry().boundsWithRotation().rect;
        writeLine(QStringLiteral("%1 %2 %3 %4 %5 %6")
                      .arg(index)
                      .arg(QString::fromLatin1(names[index]), twoDecimals(box.left()), twoDecimals(box.top()),
                           twoDecimals(box.right()), twoDecimals(box.bottom())));
    }
    writeLine(QStringLiteral("proofreader rows %1").arg(LibraryContents::proofreaderGrid(data).rowCount()));
    return 0;
}

const DocCommand builtinsCommand("builtins", "builtins [--data DIR]",
                                 "the built-in shapes' control points and the proofreader grid's rows", runBuiltins,
                                 DocCommand::Needs::Gui);

} // namespace
