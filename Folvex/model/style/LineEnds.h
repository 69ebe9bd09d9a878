#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QStringList>
#include <optional>

// The ten line ends, by name or by index in this order: "None", "Circle", "Diamond", "Square",
// "Butt", "OpenArrow", "ROpenArrow", "ClosedArrow", "RClosedArrow", "Slash"; and the paths of a
// line with its ends as the style pictures draw it.
class LineEnds
{
public:
    static const QStringList &names();
    // The name at an index; "None" outside the list.
    static QString nameAt(int index);
    // The index of a name; none for a name not in the list.
    static std::optional<int> indexOf(const QString &name);

    // A page object's pair of names (start first) as two indexes: a missing or unknown name is
    // 0, an empty list is ["None", "None"]; an unknown name is logged.
    struct Indexes
    {
        int start = 0;
        int end = 0;
    };
    static Indexes indexesOf(const QStringList &endpoints);

    // The line with the ends that are strokes (bars, open arrows, slashes), and the closed end
    // shapes (circles, diamonds, squares, closed arrows); none when no end made one.
    struct Paths
    {
        QPainterPath line;
        std::optional<QPainterPath> fill;
    };
    // From `from` to `to`, ends sized for `width` (a radius of 2 × max(2.5, width)).
    static Paths generate(QPointF from, QPointF to, const QString &startName, const QString &endName, float width);
};
