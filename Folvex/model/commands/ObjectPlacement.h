#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class RZPDFImprint;

// Where new objects go: the fitting rule that shrinks and centres library items and stamps on
// a page, the grid snap of a group's topmost object, the step by which a twin of an object
// already on the page moves on, and the objects a one-page PDF item brings.
namespace ObjectPlacement {
using Items = QList<std::shared_ptr<RZPDFImprint>>;

// The scale and offset that fit something of `size` (at the page origin) onto `page`: scaled
// by the smaller ratio when either is below 1, then moved by half the spare room, each
// truncated to whole points before halving.
struct Fit
{
    double scale = 1;
    QPointF offset;
};
Fit fitting(QSizeF size, const QRectF &page);
// Applies `fit` to each object (scaled about the page origin, then moved).
void applyFit(const Items &items, const Fit &fit);
// The union of the objects' drawn bounds.
QRectF unitedBounds(const Items &items);

// The move that puts the top-left corner of the topmost object (the highest top above 0, the
// last of equals) on the grid `snap` gives; none when no object's top is above 0.
std::optional<QPointF> gridSnapOffset(const QList<QRectF> &bounds, const std::function<QPointF(QPointF)> &snap);
// Snaps the group as one.
void snapTopmostToGrid(const Items &items, const std::function<QPointF(QPointF)> &snap);

// The step a twin moves by: a text object down by its height (at least 8, so that one without
// height still escapes), any other object by (8, -8).
QPointF twinStep(const RZPDFImprint &item);
// The same class (a content image counting as a picture), turn and box.
bool isTwin(const RZPDFImprint &a, const RZPDFImprint &b);
// Moves `item` on by its twin step while `onPage` holds a twin of it.
void moveOffTwins(RZPDFImprint &item, const Items &onPage);

// The page objects of the first page of a library item or stamp PDF, copied to be placed
// (images of its page content left out); none with `error` set when the file is missing,
// encrypted, unreadable or brings nothing.
std::optional<Items> itemsOfOnePagePDF(const QString &path, QString *error);
}
