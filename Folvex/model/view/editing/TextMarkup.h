#pragma once

#include "model/view/editing/ObjectSelection.h"

#include <QBPDFKit/graphics/QBPDFColor.h>

#include <QList>
#include <QPointF>
#include <QString>
#include <memory>
#include <optional>

class RZPDFDocument;
class RZPDFPage;
class TextSelection;
namespace qbpdf {
class UndoManager;
}

// Text markup made from the page view's text selection: one "Highlight", "Underline",
// "StrikeOut" or "Squiggly" annotation per page of a stream selection, or per line of a
// rectangular one, drawn over the marked lines and added as one undo step named after the
// kind. Main thread.
class TextMarkup
{
public:
    enum class Kind { highlight, underline, strikeOut, squiggly };

    // The annotation subtype ("Highlight", …).
    static QString subtype(Kind kind);
    // The name of the undo step.
    static QString actionName(Kind kind);
    // The kind a subtype names, ignoring case; none for another name.
    static std::optional<Kind> kindNamed(const QString &name);

    // Marks the selection in `color` and answers the new markup objects; none added, no step,
    // when the selection covers no text.
    static ObjectSelection::Items markSelection(qbpdf::UndoManager &undo, const TextSelection &selection,
                                                const RZPDFDocument &document, Kind kind, const QBPDFColor &color);
    // Removes, as one step named "Remove Markup", every text markup and free-hand highlight of
    // the selection's pages whose bounds meet the selection there; answers (page index, subtype
    // or class) per object removed. Nothing, no step, when none lies under it.
    static QList<std::pair<int, QString>> removeMarkupUnderSelection(qbpdf::UndoManager &undo,
                                                                     const TextSelection &selection,
                                                                     const RZPDFDocument &document);
    // A markup object over `quadPoints` (four per line, page space, as the text selection gives
    // them) on `page`, not yet added to it; none without points.
    static std::shared_ptr<RZPDFImprint> markupWithQuadPoints(const QList<QPointF> &quadPoints, Kind kind,
                                                              const QBPDFColor &color,
                                                              const std::shared_ptr<RZPDFPage> &page);
};
