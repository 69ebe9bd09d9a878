/*
 * Follows text box imprints through their life: built from a text storage, fitted to the text,
 * rendered into a PDF document, stored in the engine object's dictionary and read back. The
 * dictionary is the shared state between sessions, so most storage tests change a box, finish its
 * drawing and then look at the keys or build a second box from them. Finishing the drawing comes
 * before reading the stored keys, because some are absent until then. The geometry tests work in
 * page space, where y grows upwards, and rely on the second control point being the corner where
 * the text starts.
 */
#include "model/imprints/RZControlPointData.h"
#include "model/imprints/RZImageRep.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/richtext/RZRichTextCodec.h"
#include "model/richtext/RZTextStorageHelpers.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds a box 100 wide and 50 high, turned about its top left corner. Page y grows upwards, so
// "down" is negative before turning. With 90 degrees, across becomes (0, 100) and down becomes
// (50, 0), so a box at (200, 400) covers x 200 to 250 and y 400 to 500.
std::shared_ptr<RZPDFTextImprint> textBox(const QString &plain, QPointF topLeft = {100, 700}, float degrees = 0)
{
    auto text = RZPDFTextImprint::newTextStorage();
    QTextCursor(text.get()).insertText(plain);
    auto box = RZPDFTextImprint::imprintWithTextStorage(std::move(text), nullptr);
    box->setBeingInitialized(true);
    const QTransform turn = QTransform().rotate(degrees);
    const QPointF across = turn.map(QPointF(100, 0));
    const QPointF down = turn.map(QPointF(0, -50));
    // The order is lower left, upper left, upper right, lower right as seen by the text. Index 1
    // is therefore the corner where the text starts, whatever the turn.
    box->geometry().setControlPoints(RZControlPoints({topLeft + down, topLeft, topLeft + across, topLeft + down + across}));
    box->doneInitialization();
    return box;
}

// The object a page would read back from the engine object's stored state.
std::shared_ptr<RZPDFImprint> reread(const RZPDFTextImprint &box)
{
    // The factory returns the base type and picks the class from the stored keys, so callers cast
    // the result down and check it before use.
    auto engine = std::make_shared<QBPDFImprint>(box.pdfImprint()->document(), box.pdfImprint()->location());
    engine->setSize(box.pdfImprint()->size());
    engine->setDictionary(*box.pdfImprint()->dictionary());
    return RZPDFImprint::imprintWith(engine, nullptr);
}

TEST(RZPDFTextImprintTest, NewBoxIsAHundredByFifty)
{
    auto box = RZPDFTextImprint::imprintWithTextStorage(RZPDFTextImprint::newTextStorage(), nullptr);
    EXPECT_EQ(box->geometry().drawnBounds(), QRectF(0, 0, 100, 50));
    // Not rendered yet: the text, and the points the base writes at once.
    EXPECT_EQ(box->pdfImprint()->dictionary()->keys(), (QStringList{u"controlPoints"_s, u"textData"_s}));
    EXPECT_EQ(box->className(), u"RZPDFTextImprint"_s);
}

TEST(RZPDFTextImprintTest, RenderStoresExactlyTheTextKeys)
{
    auto box = textBox(u"Hello"_s);
    box->content().rerender();
    // The keys alphaString and locked are missing from a box that has not been rendered, so the
    // drawing has to be finished before the dictionary is compared.
    box->finishDrawing();
    EXPECT_EQ(box->pdfImprint()->dictionary()->keys(),
              (QStringList{u"alphaString"_s, u"controlPoints"_s, u"locked"_s, u"textData"_s}));
    // The key is stored even when no character is transparent; its value is then an empty string.
    EXPECT_EQ(box->pdfImprint()->dictionary()->value(u"alphaString"_s).toString(), QString());
    box->setWrap(true);
    box->setTextBackgroundColor(QBPDFColor::colorWithRed(1, 1, 0));
    // No rerender() is called after the two setters: finishing the drawing is enough to bring
    // their keys into the dictionary.
    box->finishDrawing();
    const QVariantMap stored = *box->pdfImprint()->dictionary();
    EXPECT_EQ(stored.value(u"wrap"_s).toInt(), 1);
    EXPECT_TRUE(stored.contains(u"backgroundColor"_s));
    EXPECT_FALSE(stored.contains(u"tag"_s));
    // A stored "tag" of any value comes back as "pageNumber".
    QVariantMap tagged = stored;
    tagged.insert(u"tag"_s, 7);
    box->pdfImprint()->setDictionary(tagged);
    auto again = std::dynamic_pointer_cast<RZPDFTextImprint>(reread(*box));
    ASSERT_TRUE(again);
    // The 7 came in through the dictionary, so the box has to be rendered again to show what it
    // writes itself.
    again->content().rerender();
    again->finishDrawing();
    EXPECT_EQ(again->pdfImprint()->dictionary()->value(u"tag"_s).toString(), u"pageNumber"_s);
    EXPECT_TRUE(again->wrap());
    EXPECT_TRUE(again->textBackgroundColor().has_value());
}

TEST(RZPDFTextImprintTest, ReadingBackGivesTheSameTextAndTransparency)
{
    auto box = textBox(u"abcdefgh"_s);
    // Gives the first five characters half alpha. The same string must later be derived from the
    // reread text, down to its two decimals.
    RZTextStorageHelpers::applyAlphaString(box->textStorage(), u"0,5,0.50"_s);
    box->content().rerender();
    box->finishDrawing();
    auto again = std::dynamic_pointer_cast<RZPDFTextImprint>(reread(*box));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->textStorage().toPlainText(), u"abcdefgh"_s);
    EXPECT_EQ(RZTextStorageHelpers::alphaString(again->textStorage()), u"0,5,0.50"_s);
    EXPECT_EQ(again->geometry().controlPoints(), box->geometry().controlPoints());
    EXPECT_EQ(again->searchStringRep(), u"abcdefgh"_s);
}

// A combed box stays combed in the next session; a stored count that is no whole number of
// cells within the limit reads as no combing.
TEST(RZPDFTextImprintTest, TheCombCountIsStored)
{
    auto box = textBox(u"AB"_s);
    box->setCombingCount(5);
    box->finishDrawing();
    EXPECT_EQ(box->pdfImprint()->dictionary()->value(u"combingCount"_s).toInt(), 5);
    auto again = std::dynamic_pointer_cast<RZPDFTextImprint>(reread(*box));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->combingCount(), 5);
    // Covers text, a negative number, a number above the limit and zero. Each round overwrites the
    // same key, so the rounds do not depend on one another.
    for (const QVariant &stored : {QVariant(u"five"_s), QVariant(-3), QVariant(5000), QVariant(0)}) {
        QVariantMap dictionary = *box->pdfImprint()->dictionary();
        dictionary.insert(u"combingCount"_s, stored);
        box->pdfImprint()->setDictionary(dictionary);
        auto read = std::dynamic_pointer_cast<RZPDFTextImprint>(reread(*box));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->combingCount(), 0) << qPrintable(stored.toString());
        // Rendering drops the key once the count has read as 0, so a bad value does not stay in
        // the stored state.
        read->content().rerender();
        read->finishDrawing();
        EXPECT_FALSE(read->pdfImprint()->dictionary()->contains(u"combingCount"_s));
    }
}

TEST(RZPDFTextImprintTest, UnreadableTextGivesAnEmptyEditableBox)
{
    auto engine = std::make_shared<QBPDFImprint>(nullptr, QPointF(0, 0));
    engine->setSize({100, 50});
    // The alpha range names three characters, but the unreadable text leaves none to apply it to;
    // the range must do no harm.
    engine->setDictionary({{u"textData"_s, QByteArray("not rtf at all")}, {u"alphaString"_s, u"0,3,0.5"_s}});
    auto box = std::dynamic_pointer_cast<RZPDFTextImprint>(RZPDFImprint::imprintWith(engine, nullptr));
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->textStorage().isEmpty());
    QTextCursor(&box->textStorage()).insertText(u"new"_s);
    box->fitSizeBox();
    box->finishDrawing();
    // The stored bytes are decoded instead of compared, which proves that the unreadable data was
    // replaced by rich text that can be read again.
    EXPECT_EQ(RZRichTextCodec::read(box->pdfImprint()->dictionary()->value(u"textData"_s).toByteArray())
                  ->toPlainText(),
              u"new"_s);
}

TEST(RZPDFTextImprintTest, FittingKeepsTheTopLeftCorner)
{
    auto box = textBox(u"Short"_s);
    box->fitSizeBox();
    // Laying out after the fit gives the size the text really uses. The box takes that width as it
    // is and adds 2 to the height.
    const QSizeF used = box->layoutText();
    const QRectF b = box->geometry().drawnBounds();
    EXPECT_NEAR(b.left(), 100, 1e-6);
    // QRectF takes top() as the smaller y, so with y growing upwards the upper edge of the box is
    // top() plus the height.
    EXPECT_NEAR(b.top() + b.height(), 700, 1e-6);
    EXPECT_NEAR(b.width(), used.width(), 1e-3);
    EXPECT_NEAR(b.height(), used.height() + 2, 1e-3);
    // A final line break counts its empty line.
    QTextCursor cursor(&box->textStorage());
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    box->fitSizeBox();
    // b still holds the one-line size. With a line height L the box goes from L + 2 to 2L + 2,
    // which is more than 1.5 times as high for any L above 2.
    EXPECT_GT(box->geometry().drawnBounds().height(), b.height() * 1.5);
    EXPECT_NEAR(box->geometry().drawnBounds().top() + box->geometry().drawnBounds().height(), 700, 1e-6);
}

TEST(RZPDFTextImprintTest, TurnedBoxFitsAlongItsOwnAxes)
{
    auto box = textBox(u"A longer line of text"_s, {200, 400}, 90);
    box->fitSizeBox();
    const QRectF b = box->geometry().drawnBounds();
    // At 90 degrees the line runs up the page, so the text's length shows up as the height of the
    // upright bounds.
    EXPECT_GT(b.height(), b.width());
    // The corner where the text starts stays.
    EXPECT_EQ(box->geometry().controlPoints().at(1), QPointF(200, 400));
    // A layout point at y 0 lies one margin below the edge where the text starts. For this turn,
    // down the text is towards larger x, so the margin is added to 200, and the 10 along the line
    // changes only y.
    EXPECT_EQ(box->layoutToImprint().map(QPointF(10, 0)).x(), 200 + RZPDFTextImprint::kMarginHeight * 1);
}

TEST(RZPDFTextImprintTest, RenderingIsOnePageOfTheBoxSize)
{
    auto box = textBox(u"Rendered"_s);
    box->fitSizeBox();
    box->finishDrawing();
    const auto document = box->pdfImprint()->document();
    ASSERT_TRUE(document);
    const auto page = document->pageAtIndex(0);
    ASSERT_TRUE(page);
    // Only sizes are compared: the page holds the box's drawing by itself, so the box's place at
    // (100, 700) is not part of it.
    EXPECT_NEAR(page->mediaBox().width(), box->geometry().drawnBounds().width(), 1e-3);
    EXPECT_NEAR(page->mediaBox().height(), box->geometry().drawnBounds().height(), 1e-3);
    // The text is drawn as text: a font sits in the content's resources.
    EXPECT_TRUE(box->content().imageData().contains("/FontFile2") || box->content().imageData().contains("/Font"));
}

// Selected, a turned box is outlined along its own sides.
TEST(RZPDFTextImprintTest, TheSelectionOutlineFollowsTheTurnedBox)
{
    auto box = textBox(u"turned"_s, {100, 700}, 30);
    const auto outline = box->selectionOutlinePath();
    ASSERT_TRUE(outline);
    // At 30 degrees the upright bounds are larger than the box, so the outline has to come from
    // the control points' own shape.
    EXPECT_EQ(*outline, box->geometry().boundsPath());
    // An imprint made without an engine object is still a valid object, but it has no outline of
    // its own.
    EXPECT_FALSE(RZPDFImprint::imprintWith(nullptr, nullptr)->selectionOutlinePath());
}

TEST(RZPDFTextImprintTest, CopyKeepsTextAndShape)
{
    auto box = textBox(u"copied"_s);
    box->setCombingCount(3);
    // No finishDrawing() comes first, so a copy must not depend on the caller having waited for
    // the drawing.
    auto copied = std::dynamic_pointer_cast<RZPDFTextImprint>(box->copy());
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->textStorage().toPlainText(), u"copied"_s);
    EXPECT_EQ(copied->geometry().controlPoints(), box->geometry().controlPoints());
    EXPECT_EQ(copied->combingCount(), 3);
}

} // namespace
