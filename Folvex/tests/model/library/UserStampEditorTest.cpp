/*
 * Checks UserStampEditor in three steps: the mapping between the tags of its controls and stamp
 * types and colours, the preview drawn from the current label, look and colour, and the storing of
 * the result in a StampStore. The last test follows the chosen values into the store's list file.
 */
#include "model/library/UserStampEditor.h"

#include "model/library/StampStore.h"

#include <QBPDFKit/annotations/QBPDFAnnotationStamp.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The stamp is an annotation: a picture of its page alone would be blank paper.
bool hasInk(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                return true;
    return false;
}

} // namespace

TEST(UserStampEditor, LooksAndColoursMapBothWaysAndOutsidersReadAsTwo)
{
    // Tags 0, 1 and 2 become types 35, 36 and 37; outsiders such as 3 and -1 read as tag 2 would.
    const std::pair<int, int> types[] = {{0, 35}, {1, 36}, {2, 37}, {3, 37}, {-1, 37}};
    for (const auto &[tag, type] : types)
        EXPECT_EQ(UserStampEditor::stampTypeFromTypeTag(tag), type) << tag;
    const std::pair<int, int> tags[] = {{35, 0}, {36, 1}, {37, 2}, {13, 2}, {0, 2}};
    for (const auto &[type, tag] : tags)
        EXPECT_EQ(UserStampEditor::typeTagFromStampType(type), tag) << type;
    // Within 0 to 5 a colour is its own tag, so one table serves both directions; 6, 7 and -3 fall
    // back to 2.
    const std::pair<int, int> colors[] = {{0, 0}, {4, 4}, {5, 5}, {6, 2}, {7, 2}, {-3, 2}};
    for (const auto &[in, out] : colors) {
        EXPECT_EQ(UserStampEditor::stampColorFromColorTag(in), out) << in;
        EXPECT_EQ(UserStampEditor::colorTagFromStampColor(in), out) << in;
    }
    UserStampEditor editor;
    // A new editor starts on the same values that outsiders fall back to.
    EXPECT_EQ(editor.stampType(), 37);
    EXPECT_EQ(editor.stampColor(), 2);
    editor.setLabel(QString(300, u'x'));
    EXPECT_EQ(editor.label().size(), UserStampEditor::kMaximumLabelLength);
}

TEST(UserStampEditor, PreviewFollowsTheLabelAndIsWholePixelsHigh)
{
    UserStampEditor editor;
    // Without a label there is no picture at all, not a blank one.
    EXPECT_TRUE(editor.preview(1).isNull());
    editor.setLabel(u"A"_s);
    const QImage small = editor.preview(1);
    ASSERT_FALSE(small.isNull());
    EXPECT_EQ(small.height(), 24);
    // A stamp narrower than it is high still gets a square picture.
    EXPECT_GE(small.width(), 24);
    editor.setLabel(u"Approved by QA"_s);
    editor.setTypeTag(1);
    editor.setColorTag(4);
    const QImage wide = editor.preview(1.5);
    // At scale 1 the height is 24. At 1.5 it is 48 and not 36, since the scale is taken up to a
    // whole 2.
    EXPECT_EQ(wide.height(), 48);
    EXPECT_GT(wide.width(), wide.height());
    EXPECT_TRUE(hasInk(wide));
    editor.setLabel({});
    EXPECT_TRUE(editor.preview(1).isNull());
}

TEST(UserStampEditor, StoresTheStampFirstAmongTheUsersWithItsLookAndColour)
{
    QTemporaryDir dir;
    StampStore stamps(dir.filePath(u"stamps"_s));
    UserStampEditor editor;
    editor.setLabel(u"Checked"_s);
    editor.setTypeTag(1);
    editor.setColorTag(4);
    QString error;
    ASSERT_TRUE(editor.store(stamps, &error)) << error.toStdString();
    ASSERT_EQ(stamps.countForStampFamily(StampStore::kUserFamily), 1);
    EXPECT_TRUE(QFile::exists(stamps.itemPathAtIndex(0, StampStore::kUserFamily)));
    EXPECT_TRUE(hasInk(stamps.thumbnailAtIndex(0, StampStore::kUserFamily, 1)));
    QFile list(dir.filePath(u"stamps/"_s + StampStore::listName));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QByteArray text = list.readAll();
    // The list keeps names, not numbers: tag 1 is written as UserDefinedAsSignHere and colour 4 by
    // its colour name.
    EXPECT_TRUE(text.contains("UserDefinedAsSignHere"));
    EXPECT_TRUE(text.contains(QBPDFAnnotationStamp::nameForStampColor(4).toUtf8()));
    EXPECT_TRUE(text.contains("Checked"));
}
