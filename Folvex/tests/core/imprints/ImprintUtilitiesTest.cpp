/*
 * Checks three unrelated helpers: colours as text and number lists, a walk over files that calls
 * back for each path, and the cursor table. The colour and cursor tests work on values alone,
 * while the walk runs over a temporary folder tree that goes away with its QTemporaryDir. The
 * callback steers the walk: true goes on, false stops it.
 */
#include "model/imprints/RZColorStrings.h"
#include "model/imprints/RZCursorTable.h"
#include "model/imprints/RZFileWalk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ColorStringsTest, TextForm)
{
    struct Case
    {
        QString text;
        bool reads;
    };
    // Exactly four numbers parted by a comma and a space are read. What reads must also be written
    // back as the same text, two decimals each.
    const Case cases[] = {{u"0.25, 0.50, 0.75, 1.00"_s, true}, {u"1.00, 0.50, 0.00, 1.00"_s, true},
                          {u"0.25,0.50,0.75,1.00"_s, false},    {u"0.25, 0.50, 0.75"_s, false},
                          {u"0.25, 0.50, 0.75, 1.00, 1.00"_s, false}, {u""_s, false}};
    for (const Case &c : cases) {
        const auto color = RZColorStrings::colorWithString(c.text);
        EXPECT_EQ(color.has_value(), c.reads) << c.text.toStdString();
        if (color) {
            EXPECT_EQ(RZColorStrings::colorString(*color), c.text);
        }
    }
    EXPECT_EQ(RZColorStrings::colorString(QBPDFColor::orangeColor()), u"1.00, 0.50, 0.00, 1.00"_s);
    // The number list is not rounded to two decimals as the text is, so the values come back
    // equal.
    const QList<double> numbers{0.1, 0.2, 0.3, 0.4};
    EXPECT_EQ(RZColorStrings::colorArray(*RZColorStrings::colorWithArray(numbers)), numbers);
    EXPECT_FALSE(RZColorStrings::colorWithArray({1, 2}));
}

TEST(FileWalkTest, ReportsEachFileOnceThroughLinks)
{
    QTemporaryDir root;
    QDir dir(root.path());
    dir.mkpath(u"a/b"_s);
    // The upper-case PDF shows that extensions match whatever their case, and the txt file has to
    // be left out.
    for (const QString &name : {u"a/one.pdf"_s, u"a/b/two.PDF"_s, u"a/b/three.txt"_s, u"top.pdf"_s}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A link back up and a second way into the same folder.
    QFile::link(dir.filePath(u"a"_s), dir.filePath(u"a/b/up"_s));
    QFile::link(dir.filePath(u"a/b"_s), dir.filePath(u"again"_s));

    QStringList seen;
    const auto collect = [&seen](const QString &path) {
        seen.append(QFileInfo(path).fileName());
        return true;
    };
    // Without a record of visited folders, a/b/up would lead back into a again and again, and the
    // second way in would report two.PDF twice.
    EXPECT_TRUE(RZFileWalk::enumerateFiles(root.path(), QStringList{u"pdf"_s}, collect));
    // Sorted so that the check does not depend on the order of the walk.
    seen.sort();
    EXPECT_EQ(seen, QStringList({u"one.pdf"_s, u"top.pdf"_s, u"two.PDF"_s}));

    seen.clear();
    EXPECT_TRUE(RZFileWalk::enumerateFiles(dir.filePath(u"top.pdf"_s), QStringList{u"pdf"_s}, collect));
    EXPECT_EQ(seen, QStringList{u"top.pdf"_s});
    seen.clear();
    // A file given as the root is filtered like the others, and finding no match still answers
    // true.
    EXPECT_TRUE(RZFileWalk::enumerateFiles(dir.filePath(u"top.pdf"_s), QStringList{u"txt"_s}, collect));
    EXPECT_TRUE(seen.isEmpty());

    // Without extensions folders are reported too; stopping answers false.
    int count = 0;
    EXPECT_TRUE(RZFileWalk::enumerateFiles(root.path(), std::nullopt, [&count](const QString &) { return ++count, true; }));
    // The root itself and the two links are not among the six.
    EXPECT_EQ(count, 6); // a, b, one, two, three, top
    EXPECT_FALSE(RZFileWalk::enumerateFiles(root.path(), std::nullopt, [](const QString &) { return false; }));
    QString error;
    // A missing root answers false too, but fills in the error text.
    EXPECT_FALSE(RZFileWalk::enumerateFiles(dir.filePath(u"missing"_s), std::nullopt, collect, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_GE(RZFileWalk::numberOfProcessors(), 1);
}

TEST(CursorTableTest, ShapesOrBitmapsWithHotSpots)
{
    using RZCursorTable::Cursor;
    // An entry has either a Qt shape and a null bitmap, or no shape and a 16 by 16 bitmap.
    EXPECT_EQ(RZCursorTable::entry(Cursor::NWSE).shape, Qt::SizeFDiagCursor);
    EXPECT_TRUE(RZCursorTable::bitmap(Cursor::NWSE).isNull());
    for (const Cursor cursor : {Cursor::EyeDropper, Cursor::Highlighter, Cursor::ZoomIn, Cursor::ZoomOut, Cursor::FineSelect}) {
        EXPECT_FALSE(RZCursorTable::entry(cursor).shape);
        EXPECT_EQ(RZCursorTable::bitmap(cursor).size(), QSize(16, 16));
    }
    // Hot spots count from the top left, so (0, 15) is the bitmap's lower left pixel.
    EXPECT_EQ(RZCursorTable::entry(Cursor::EyeDropper).hotSpot, QPoint(0, 15));
    EXPECT_EQ(RZCursorTable::entry(Cursor::ZoomIn).hotSpot, QPoint(6, 6));
}

} // namespace
