#pragma once

#include "model/imprints/RZBezierPath.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class QStringView;

// Reads the simple SVG line drawings that hold proofreader's marks: `svg` and `g` elements
// become named groups, `path`, `polyline`, `line` and `circle` elements paths of the SVG kind
// (filled and stroked flags, width, cap and join from the element's own attributes). Style
// sheets, style attributes, transforms and elliptical arcs are not read.
class SvgMarks
{
public:
    // A group, or a path item when `path` is set (a path item has no items).
    struct Group
    {
        std::optional<QString> name;
        std::optional<RZBezierPath> path;
        QList<Group> items;

        // The paths of this item and of every item below it, depth first in document order.
        void collectPaths(QList<RZBezierPath> &paths) const;
    };

    // A drawing is one mark's paths.
    using Drawing = QList<RZBezierPath>;
    struct Mark
    {
        QString name;
        QList<Drawing> editing;
        QList<Drawing> proofreading;
        QList<Drawing> margin;
    };

    // Reads `data`; false, with the tree as it was, after logging "error reading SVG xml data".
    bool importData(const QByteArray &data);
    // The group made from the root element: none before a successful import, or when the root
    // is neither `svg` nor `g`.
    const std::optional<Group> &tree() const { return m_tree; }
    // One mark per item of the top group; an item's subgroups go to the category their name
    // starts with ("e", "p", "m"), others are logged and left out.
    QList<Mark> marks() const;

    // Path data (the "d" attribute) as a path. Drawing before any move starts at the origin;
    // a segment that would leave finite coordinates is dropped.
    static RZBezierPath pathFromData(QStringView data);
    // A "points" list: a move to the first point, lines to the others.
    static RZBezierPath pathFromPoints(QStringView points);
    // An id as a name: "_xHHHH_" escapes become their character, other "_" spaces.
    static QString decodedName(const QString &raw);

private:
    std::optional<Group> m_tree;
};
