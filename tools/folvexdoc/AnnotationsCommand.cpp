/*
 * Prints the rows of the annotation list model for a document, followed by the number of hidden
 * objects. The model may gather its rows in the background, so the command runs a local event loop
 * until gathering is finished and only then reads them.
 */
#include "DocCommand.h"
#include "OneLineText.h"
#include "OpenedDocument.h"

#include "model/imprints/RZPDFImprint.h"
#include "model/sidebar/AnnotationListModel.h"

#include <QEventLoop>

namespace {

// The annotations pane's rows with the default filters (or all of them): page, class and text,
// then how many objects the filters hid.
int runAnnotations(QStringList arguments, const OpenAnswers &answers)
{
    const bool all = DocArgs::takeFlag(arguments, QStringLiteral("--all"));
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    AnnotationListModel model(opened.document);
    QEventLoop loop;
    // Connected before the filters are set, so that a finish signal sent from then on is not
    // missed.
    QObject::connect(&model, &AnnotationListModel::gatheringFinished, &loop, &QEventLoop::quit);
    model.setShownFilters(all ? AnnotationListModel::allFilters() : AnnotationListModel::defaultFilters());
    // The loop runs only while gathering is still under way. If it had already finished, no
    // further signal would come to end exec(), and the command would hang.
    if (model.isGathering())
        loop.exec();
    for (int index = 0; index < model.rowCount(); ++index) {
        const AnnotationListModel::Row &row = model.row(index);
        writeLine(QStringLiteral("%1\t%2\t%3").arg(row.page + 1).arg(row.imprint->className(), oneLineText(row.text)));
    }
    writeLine(QStringLiteral("hidden %1").arg(model.hiddenCount()));
    return 0;
}

const DocCommand annotationsCommand("annotations", "annotations FILE [--all]",
                                    "the annotations pane's rows (page, class, text) and how many the filters hid",
                                    runAnnotations);

} // namespace
