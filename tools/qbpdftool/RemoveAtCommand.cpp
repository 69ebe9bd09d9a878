/*
 * Deletes one content object, picked by a point on a page, and saves the changed document to a
 * second path. The hit test comes before any change, so a miss ends the command with no output
 * written.
 */
#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/content/Interactable.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

namespace {

// Removes the content object hit at the page-space point, writes the page back and saves.
int runRemoveAt(const QStringList &given)
{
    QStringList arguments = given;
    const qsizetype pageNumber = ToolArgs::takePageNumber(arguments);
    ToolArgs::expectPositional(arguments, 4);
    // The positional arguments are IN, OUT, X and Y, so the coordinates are at 2 and 3.
    const QPointF point(ToolArgs::coordinate(arguments[2]), ToolArgs::coordinate(arguments[3]));
    const auto document = openedDocument(arguments[0]);
    const auto page = documentPage(document, pageNumber);
    const auto hit = page->interactable(point);
    if (!hit)
        throw ToolFailure{u"nothing to remove at %1 %2"_s.arg(point.x()).arg(point.y())};
    page->remove(hit);
    writeToolFile(arguments[1], document->changedDocData());
    return 0;
}

const ToolCommand removeAtCommand("remove-at", "remove-at IN OUT --page N X Y", runRemoveAt);

}
