/*
 * Checks how SVG text becomes mark paths, from bare path data up to whole documents. The path
 * tests compare a path with a list of short strings, one per element, so a failure shows the exact
 * step that differs. The document tests import a small SVG, look at the tree of groups and styled
 * items it leaves, and then at the marks sorted out of that tree. Messages are part of the
 * contract, so a log capture is set up before the call that is expected to write one.
 */
#include "model/library/SvgMarks.h"

#include "../LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One element a line: "M x y", "L x y", "C x1 y1 x2 y2 x y", "Z".
QStringList elements(const RZBezierPath &path)
{
    QStringList lines;
    for (const auto &element : path.elements()) {
        // A curve carries three points, a close none, and a move or line one. The kind also
        // indexes "MLCZ" below, so the enum values have to stay in the order move, line, curve,
        // close.
        const int count = element.kind == RZBezierPath::Kind::Curve ? 3 : element.kind == RZBezierPath::Kind::Close ? 0 : 1;
        QString line = QString(QChar("MLCZ"[int(element.kind)]));
        for (int i = 0; i < count; ++i)
            line += u' ' + QString::number(element.points[size_t(i)].x(), 'g', 10) + u' '
                    + QString::number(element.points[size_t(i)].y(), 'g', 10);
        lines << line;
    }
    return lines;
}

QByteArray svg(const QByteArray &body)
{
    return R"(<svg xmlns="http://www.w3.org/2000/svg">)" + body + "</svg>";
}

} // namespace

TEST(SvgMarks, PathDataCommands)
{
    // Repeated pairs after a move are moves again, so "m 5 5 10 0" ends in M 15 5. A quadratic
    // control point is used for both cubic control points. T mirrors the last control point: (5,5)
    // about (10,0) gives (15,-5). After Z the current point is the start of the subpath, so "l 1
    // 0" from (1,1) reaches (2,1). An arc is skipped alone, whereas an S with no curve before it
    // also loses the line that follows.
    struct Case
    {
        const char *data;
        QStringList expected;
    } cases[] = {
        {"M 10 10 L 20 20 30 10 Z", {"M 10 10", "L 20 20", "L 30 10", "Z"}},
        {"m 5 5 10 0", {"M 5 5", "M 15 5"}},
        {"M 0 0 C 0 0 10 10", {"M 0 0"}},
        {"M 0 0 Q 0 0 10 10", {"M 0 0", "C 0 0 0 0 10 10"}},
        {"M 0 0 S 10 10 20 0 L 5 5", {"M 0 0"}},
        {"M1,2l3,4h5v-6H0V1z", {"M 1 2", "L 4 6", "L 9 6", "L 9 0", "L 0 0", "L 0 1", "Z"}},
        {"M10-5.5.5", {"M 10 -5.5"}},
        {"M 0 0 c 1 1 2 2 3 3 s 4 4 5 5", {"M 0 0", "C 1 1 2 2 3 3", "C 4 4 7 7 8 8"}},
        {"M 0 0 Q 5 5 10 0 T 20 0", {"M 0 0", "C 5 5 5 5 10 0", "C 15 -5 15 -5 20 0"}},
        {"M 1 1 L 2 2 Z l 1 0", {"M 1 1", "L 2 2", "Z", "L 2 1"}},
        {"L 3 4", {"M 0 0", "L 3 4"}},
        {"M 0 0 A 5 5 0 0 1 10 10 L 1 1", {"M 0 0", "L 1 1"}},
        {"M 0 0 L 1e400 1 L 1e308 1 2 2", {"M 0 0", "L 1000000 1", "L 2 2"}},
        {"M 0 0 H 1e39", {"M 0 0"}},
        {"", {}},
    };
    for (const Case &c : cases) {
        const RZBezierPath path = SvgMarks::pathFromData(QString::fromLatin1(c.data));
        EXPECT_EQ(elements(path), c.expected) << c.data;
        EXPECT_TRUE(path.isSVG());
    }
}

TEST(SvgMarks, LongNumberListsStopAtTheLimit)
{
    // A million numbers follow one L, which would be half a million lines. Reading stops at 501
    // elements, the move and 500 lines, and the path read so far is kept.
    QString data = QStringLiteral("M 0 0 L");
    for (int i = 0; i < 1000000; ++i)
        data += QStringLiteral(" 1");
    LogCapture log;
    const RZBezierPath path = SvgMarks::pathFromData(data);
    EXPECT_EQ(path.elementCount(), 501);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("point limit exceeded in RZSVGImporter (ignored)")));
    EXPECT_EQ(elements(SvgMarks::pathFromPoints(u"1,2 3,4 5")), (QStringList{"M 1 2", "L 3 4"}));
}

TEST(SvgMarks, GroupNamesDecodeEscapesAndUnderscores)
{
    // "_x" with hex digits stands for one character and may end in an underscore; other
    // underscores become blanks, one each. In "_x5F_" the decoded character is itself an
    // underscore and so ends up as a blank. "_x_" has no digits and yields the null character.
    const std::pair<const char *, QString> cases[] = {
        {"Margin_x2D_mark", QStringLiteral("Margin-mark")}, {"a_b__c", QStringLiteral("a b  c")},
        {"plain", QStringLiteral("plain")}, {"_x41", QStringLiteral("A")}, {"_x5F_", QStringLiteral(" ")},
        {"x_x_y", QStringLiteral("x") + QChar(0) + QStringLiteral("y")},
    };
    for (const auto &[raw, name] : cases)
        EXPECT_EQ(SvgMarks::decodedName(QString::fromLatin1(raw)), name) << raw;
}

TEST(SvgMarks, ElementsBecomeStyledPathsInGroups)
{
    SvgMarks marks;
    // The group has seven child elements but gives four items: the nested svg and the text add
    // none. The uppercase ROUND checks that the cap name is matched without regard to case.
    ASSERT_TRUE(marks.importData(svg(R"(<g id="Top_x2D_1"><path id="p" d="M 0 0 L 1 1" fill="none" stroke-width="2.5"
        stroke-linecap="ROUND" stroke-linejoin="bevel"/><circle/><line x1="1" y1="2" x2="3" y2="4" stroke="none"/>
        <polyline/><rect width="5"/><svg><path d="M 0 0"/></svg><text>t</text></g>)")));
    ASSERT_TRUE(marks.tree());
    EXPECT_EQ(marks.tree()->name, u"");
    ASSERT_EQ(marks.tree()->items.size(), 1);
    const SvgMarks::Group &group = marks.tree()->items[0];
    EXPECT_EQ(group.name, u"Top-1");
    ASSERT_EQ(group.items.size(), 4);
    const RZBezierPath &path = *group.items[0].path;
    EXPECT_EQ(group.items[0].name, u"p");
    EXPECT_TRUE(path.stroked());
    EXPECT_FALSE(path.filled());
    EXPECT_FLOAT_EQ(path.lineWidth(), 2.5f);
    EXPECT_EQ(path.lineCapStyle(), RZBezierPath::RoundCap);
    EXPECT_EQ(path.lineJoinStyle(), RZBezierPath::BevelJoin);
    const RZBezierPath &circle = *group.items[1].path;
    // An element without an id has no name at all, unlike the root group above, whose name is
    // present but empty.
    EXPECT_FALSE(group.items[1].name);
    EXPECT_TRUE(circle.filled() && circle.stroked());
    EXPECT_EQ(circle.bounds(), QRectF());
    EXPECT_EQ(elements(*group.items[2].path), (QStringList{"M 1 2", "L 3 4"}));
    EXPECT_FALSE(group.items[2].path->stroked());
    EXPECT_TRUE(group.items[3].path->isEmpty());
}

TEST(SvgMarks, MarksAreSortedByTheirGroupsFirstLetter)
{
    SvgMarks marks;
    LogCapture log;
    // Each group directly under "Delete" is filed by the first letter of its name: e for editing,
    // p for proofreading, m for margin. The unnamed group inside "edit" is flattened into it,
    // which is why the first editing entry holds two paths.
    ASSERT_TRUE(marks.importData(svg(R"(<g id="Delete"><g id="edit"><path d="M 0 0 L 1 1"/><g><path d="M 2 2 L 3 3"/></g></g>
        <g id="edit2"><path d="M 0 0 L 1 1"/></g><g id="proof"><line/></g><g id="margin"><line/></g><g id="x"><line/></g>
        <g><line/></g></g>)")));
    const QList<SvgMarks::Mark> list = marks.marks();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].name, u"Delete");
    ASSERT_EQ(list[0].editing.size(), 2);
    EXPECT_EQ(list[0].editing[0].size(), 2);
    EXPECT_EQ(list[0].proofreading.size(), 1);
    EXPECT_EQ(list[0].margin.size(), 1);
    // Comparing the whole log shows that the unnamed group is passed over silently, while "x" is
    // reported.
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("don't know how to categorize: x")});
}

TEST(SvgMarks, BadDocumentsLeaveTheTreeAsItWas)
{
    SvgMarks marks;
    // A good import comes first so that there is a tree with one group for the failed import to
    // leave alone.
    ASSERT_TRUE(marks.importData(svg("<g id='a'/>")));
    LogCapture log;
    EXPECT_FALSE(marks.importData("<svg><g></svg>"));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("error reading SVG xml data")));
    EXPECT_EQ(marks.tree()->items.size(), 1);
    // Well-formed XML with another root counts as a successful import, but it replaces the earlier
    // tree with none, and marks() must cope with that.
    EXPECT_TRUE(marks.importData("<html><g id='a'/></html>"));
    EXPECT_FALSE(marks.tree());
    EXPECT_TRUE(marks.marks().isEmpty());
}
