/*
 * Drives an editing session on a text box the way a view would, with clicks, keys, typing and
 * style changes, and checks the text, caret and selection that result. The session edits the
 * imprint's own text storage, so changes show there at once, while the drawing waits for the
 * commit. Clicks are given in imprint space and mapped back to characters, which is why turned and
 * mirrored boxes are tried as well. The last test measures the path flattener by itself, with
 * distances counted from the start of the path.
 */
#include "model/imprints/text/RZBezierPathFlattener.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/imprints/text/TextEditSession.h"
#include "model/richtext/RZTextStorageHelpers.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Key = TextEditSession::Key;

namespace {

// Builds a wrapping box of the given width, 50 high, with the text starting at (100, 500). The
// control points run lower left, upper left, upper right, lower right before the turn.
std::shared_ptr<RZPDFTextImprint> box(const QString &plain, double width = 200, float degrees = 0)
{
    auto text = RZPDFTextImprint::newTextStorage();
    QTextCursor(text.get()).insertText(plain);
    auto imprint = RZPDFTextImprint::imprintWithTextStorage(std::move(text), nullptr);
    imprint->setBeingInitialized(true);
    const QTransform turn = QTransform().rotate(degrees);
    const QPointF topLeft(100, 500);
    const QPointF across = turn.map(QPointF(width, 0));
    const QPointF down = turn.map(QPointF(0, -50));
    imprint->geometry().setControlPoints(RZControlPoints({topLeft + down, topLeft, topLeft + across, topLeft + down + across}));
    imprint->setWrap(true);
    imprint->setBeingInitialized(false);
    return imprint;
}

// The middle of character `index` in imprint space.
QPointF middleOf(const TextEditSession &session, int index)
{
    // The centre of a turned rectangle's upright bounds is also the rectangle's own centre, so
    // this point lies on the character at any angle.
    return session.glyphQuad(index).boundingRect().center();
}

TEST(TextEditSessionTest, ClicksSelectCharacterWordAndParagraph)
{
    TextEditSession session(box(u"one two three\nsecond paragraph"_s));
    // The click count sets the unit: two take the word, three the paragraph. Character 5 is the
    // "w" of "two". Character 20 below is the space after "second", since the second paragraph
    // starts at 14, and three clicks there still take the whole paragraph.
    session.click(middleOf(session, 5), 2);
    EXPECT_EQ(session.selectedText(), u"two"_s);
    session.click(middleOf(session, 5), 3);
    EXPECT_EQ(session.selectedText(), u"one two three"_s);
    session.click(middleOf(session, 20), 3);
    EXPECT_EQ(session.selectedText(), u"second paragraph"_s);
    // The quad's first corner is on the leading edge of the "t", so the caret goes before
    // character 4 and not after it.
    session.click(session.glyphQuad(4).at(0), 1);
    EXPECT_EQ(session.position(), 4);
    EXPECT_FALSE(session.caretPath().isEmpty());
}

TEST(TextEditSessionTest, ClicksWorkInTurnedAndMirroredBoxes)
{
    // At 33 degrees no side is parallel to an axis, so a hit test against upright rectangles would
    // not be enough. Character 7 is the "e" of "beta".
    for (const float degrees : {90.0f, 180.0f, 270.0f, 33.0f}) {
        TextEditSession session(box(u"alpha beta"_s, 200, degrees));
        session.click(middleOf(session, 7), 2);
        EXPECT_EQ(session.selectedText(), u"beta"_s) << degrees;
    }
}

TEST(TextEditSessionTest, MirroredBoxReadsUpwardAndStillHitsItsWords)
{
    auto imprint = box(u"alpha beta"_s);
    // Drawn from the other corner: the lines run from the lower edge upwards.
    imprint->geometry().setControlPoints(RZControlPoints({{100, 500}, {100, 450}, {300, 450}, {300, 500}}));
    TextEditSession session(imprint);
    const QRectF first = session.glyphQuad(0).boundingRect();
    // The text starts at (100, 450) and its lines advance towards y 500, so the first character
    // sits against the smaller y.
    EXPECT_GE(first.top(), 450);
    EXPECT_LT(first.top(), 460);
    session.click(middleOf(session, 8), 2);
    EXPECT_EQ(session.selectedText(), u"beta"_s);
}

TEST(TextEditSessionTest, KeysMoveDeleteAndBreak)
{
    TextEditSession session(box(u"abc"_s));
    session.setSelection(1, 2);
    // With a selection, Left goes to its start and drops it: the caret lands on 1, not one step
    // further on 0.
    session.key(Key::Left);
    EXPECT_EQ(session.position(), 1);
    session.key(Key::End);
    EXPECT_EQ(session.position(), 3);
    // From "abc", Backspace at the end leaves "ab", and Delete at the start leaves "b". Return
    // then puts an empty paragraph before it, with the caret at 1.
    session.key(Key::Backspace);
    session.key(Key::Home);
    session.key(Key::Delete);
    EXPECT_EQ(session.imprint().textStorage().toPlainText(), u"b"_s);
    session.key(Key::Return);
    EXPECT_EQ(session.imprint().textStorage().toPlainText(), u"\nb"_s);
    session.key(Key::Up);
    EXPECT_EQ(session.position(), 0);
    // Down returns to position 1, before the "b", so the extending Right selects exactly that
    // letter.
    session.key(Key::Down);
    session.key(Key::Right, true);
    EXPECT_EQ(session.selectedText(), u"b"_s);
}

TEST(TextEditSessionTest, TypingIsOneUndoStepAndRefitsTheBox)
{
    auto imprint = box(u"x"_s);
    // Without wrapping the fitted width follows the text, which makes the growth from typing
    // visible.
    imprint->setWrap(false);
    imprint->fitSizeBox();
    // The box's drawing from before the edit is in place first: it shows "x".
    imprint->finishDrawing();
    TextEditSession session(imprint);
    QSignalSpy edited(&session, &TextEditSession::textWasEdited);
    session.setSelection(1, 1);
    const double before = imprint->geometry().drawnBounds().width();
    for (const QString &c : {u"a"_s, u"b"_s, u"c"_s})
        session.insertText(c);
    EXPECT_GT(imprint->geometry().drawnBounds().width(), before);
    // Announced later, on the event loop.
    EXPECT_EQ(edited.count(), 0);
    EXPECT_TRUE(edited.wait(1000));
    // One undo takes back all three insertions, so they must have been merged into a single step.
    session.undo();
    EXPECT_EQ(imprint->textStorage().toPlainText(), u"x"_s);
    // Pasted line breaks become paragraphs, control characters go.
    session.paste(u"p\r\nq\u0007"_s);
    // The carriage return and the line feed count as one break each, so the blocks are "xp", an
    // empty one and "q".
    EXPECT_EQ(imprint->textStorage().blockCount(), 3);
    EXPECT_FALSE(imprint->textStorage().toPlainText().contains(QChar(7)));
    // Nothing rendered while editing; the commit renders the edited text.
    EXPECT_TRUE(imprint->snapshot()->searchText.isEmpty() || imprint->snapshot()->searchText == u"x"_s);
    session.commit();
    EXPECT_TRUE(imprint->snapshot()->searchText.startsWith(u"xp"_s));
}

TEST(TextEditSessionTest, StyleChangesApplyToTheSelection)
{
    TextEditSession session(box(u"styled text"_s));
    // The selection has to outlive each of the calls below, since they all work on the same six
    // characters.
    session.setSelection(0, 6);
    session.setColor(QBPDFColor::colorWithRed(0, 0, 1));
    session.setAlpha(0.25);
    session.setFontSize(20);
    session.setAlignment(Qt::AlignRight);
    QTextDocument &text = session.imprint().textStorage();
    EXPECT_EQ(RZTextStorageHelpers::alphaString(text), u"0,6,0.25"_s);
    QTextCursor at(&text);
    // A cursor reports the format of the character before it: position 3 looks inside the
    // selection, position 9 well after it.
    at.setPosition(3);
    EXPECT_EQ(at.charFormat().fontPointSize(), 20);
    at.setPosition(9);
    EXPECT_NE(at.charFormat().fontPointSize(), 20);
    // Alignment belongs to the paragraph, so it holds for the whole text although only part of it
    // was selected.
    EXPECT_EQ(RZTextStorageHelpers::alignment(text), Qt::AlignRight);
}

TEST(TextEditSessionTest, CombedCellsPlaceCaretAndClicks)
{
    auto imprint = box(u"AB"_s, 100);
    imprint->setCombingCount(5);
    TextEditSession session(imprint);
    session.setSelection(2, 2);
    const QRectF caret = session.caretPath().boundingRect();
    // Five cells over a width of 100 are 20 each, so the caret after two characters is 40 in. The
    // click at 21 falls just inside the second cell and puts the caret before its character, at 1.
    EXPECT_NEAR(caret.x(), 100 + 40, 1e-6);
    session.click(QPointF(100 + 21, 490));
    EXPECT_EQ(session.position(), 1);
}

TEST(TextEditSessionTest, LinePathsAndSelectionBandsFollowTheLines)
{
    TextEditSession session(box(u"one two three four five six seven eight nine ten"_s, 80));
    const auto lines = session.linePaths();
    ASSERT_GT(lines.size(), 2);
    // A line path spans the width of the box, not that of the words on the line.
    EXPECT_NEAR(lines.first().length(), 80, 1e-3);
    // yLocation grows down the text, against the direction of the page's y.
    EXPECT_LT(lines.at(0).yLocation(), lines.at(1).yLocation());
    session.setSelection(0, 0);
    EXPECT_TRUE(session.selectionPath().isEmpty());
    session.setSelection(2, 20);
    // The range runs over one line end, and each line it touches gives its own band.
    EXPECT_EQ(session.selectionPath().toSubpathPolygons().size(), 2);
}

TEST(BezierPathFlattenerTest, MeasuresPointsAndDirections)
{
    QPainterPath path(QPointF(0, 0));
    path.lineTo(10, 0);
    // Repeats the previous point. The piece has no length and must not become a segment, which
    // leaves two segments of 10.
    path.lineTo(10, 0);
    path.lineTo(10, 10);
    const RZBezierPathFlattener flat(path, 12);
    EXPECT_EQ(flat.count(), 2);
    EXPECT_FLOAT_EQ(flat.length(), 20);
    EXPECT_EQ(flat.lineSegmentAtDistance(5), 0);
    // A distance that falls on a joint belongs to the segment that starts there. Distances before
    // the start or past the end give segment 0, so 25 does not give the last one.
    EXPECT_EQ(flat.lineSegmentAtDistance(10), 1);
    EXPECT_EQ(flat.lineSegmentAtDistance(-3), 0);
    EXPECT_EQ(flat.lineSegmentAtDistance(25), 0);
    // The distance counts from the start of the path, not of the segment: 15 is 10 along the first
    // and 5 up the second. The third argument below shifts the point sideways by 2.
    EXPECT_EQ(flat.pointAtDistance(15, 1), QPointF(10, 5));
    EXPECT_EQ(flat.pointAtDistance(5, 0, 2), QPointF(5, 2));
    // A segment running straight to the right reports 360 and not 0, so code comparing angles must
    // expect that.
    EXPECT_FLOAT_EQ(flat.angleDegreesOfLineSegment(0), 360);
    EXPECT_FLOAT_EQ(flat.angleDegreesOfLineSegment(1), 90);
    EXPECT_FALSE(flat.pathIsClosed());
    // From 5 to 15 the underline needs its start, the corner and its end, which makes three
    // points.
    EXPECT_EQ(flat.underlineFrom(5, 15, 1).toSubpathPolygons().first().size(), 3);
    const RZBezierPathFlattener empty(QPainterPath(), 0);
    // A path without segments still answers, with index 0 and a null point, so an index of 0 does
    // not prove that a segment exists.
    EXPECT_EQ(empty.lineSegmentAtDistance(3), 0);
    EXPECT_EQ(empty.pointAtDistance(3, 0), QPointF());
    QPainterPath curve(QPointF(0, 0));
    curve.cubicTo(0, 10, 10, 10, 10, 0);
    EXPECT_GT(RZBezierPathFlattener(curve, 0).count(), 4);
}

} // namespace
