#pragma once

#include "model/imprints/RZControlPoints.h"
#include "model/imprints/RZImageEditing.h"
#include "model/view/editing/ObjectSelection.h"

#include <QCoreApplication>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>

class RZImageRep;
class RZPDFImprint;
namespace qbpdf {
class UndoManager;
}

// The page view's commands on picture objects: replacing an object's picture (the entry point
// of the image tools) and enlarging it to fill its page, each one undoable step whose undo
// registers the redo. Widget-free. Main thread.
class ImageObjectCommands
{
    Q_DECLARE_TR_FUNCTIONS(ImageObjectCommands)
public:
    // A filter run over the picture after it is set, and how strongly (see RZImageEditing).
    struct Filter
    {
        RZImageEditing::Filter kind;
        double amount = 0;
    };
    // One picture change: the object, the picture it shows afterwards, where it stands then, and
    // a filter run when the change is made (not when it is undone).
    struct ImageChange
    {
        std::shared_ptr<RZPDFImprint> imprint;
        std::shared_ptr<const RZImageRep> rep;
        RZControlPoints points;
        std::optional<Filter> filter;
    };

    // "Edit Image": the name of every picture change.
    static QString actionName();

    // Gives the object `rep` in `bounds` (page space). Bounds equal to the object's keep its
    // points, so a turned picture stays turned; other bounds make it an unturned rectangle.
    static void changeImageRepForImprint(qbpdf::UndoManager &undo, const std::shared_ptr<RZPDFImprint> &imprint,
                                         const std::shared_ptr<const RZImageRep> &rep, const QRectF &bounds,
                                         const std::optional<Filter> &filter);
    // Applies the change and registers the change back to the picture and points as they were.
    static void changeImageRep(qbpdf::UndoManager &undo, const ImageChange &change);
    // Marks the document of the picture's page edited; nothing for a picture on no page.
    static void markEdited(const RZPDFImprint &imprint);

    // Scales the last selected object about its centre by the largest factor that keeps it inside
    // `area` (page space), then pushes it back inside; one step named `title` that puts the
    // selection back where it stood. False, nothing changed, without a selection.
    static bool expandImage(qbpdf::UndoManager &undo, const ObjectSelection &selection, const QRectF &area,
                            const QString &title);
};
