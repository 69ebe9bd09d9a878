/*
 * Checks how the keyboard, the mouse and the tools act on the form fields of a page view. The
 * fixture puts the view and a line edit in one window, and show() picks the tool, opens the
 * document and waits until the window is active, as keyboard focus depends on that. Tests then
 * send keys or mouse events and compare the focused or selected field with the document's own
 * widget objects. Places are given in page space and turned into viewport points by onViewport().
 * The focus ring and recalculation arrive later, so they are waited for.
 */
#include "model/ModelFixtures.h"
#include "model/pageview/PageViewFixtures.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/MouseDispatch.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "services/pageview/ScriptField.h"
#include "ui/editing/PageViewEditing.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/pageview/services/LookUpPanel.h"
#include "ui/pageview/services/PageViewFocus.h"
#include "ui/pageview/services/PageViewLookUp.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A window holding a page view with its tools and, after it, a line edit the keyboard can
// move on to.
class PageViewFocusTest : public ::testing::Test
{
protected:
    PageViewFocusTest()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(&display);
        layout->addWidget(next);
        window.resize(700, 900);
    }
    void show(const QByteArray &pdf, int tool = ToolState::selectText)
    {
        // The tool comes before the document, because it decides whether opening the document puts
        // the focus on a field.
        editing.dispatch().setPaletteItem(tool);
        document = ModelFixtures::opened(pdf);
        display.setDocument(document);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    std::shared_ptr<RZPDFImprint> fieldOnPage(qint64 page, qsizetype index) const
    {
        // An index past the last widget gives null, which would equal an empty focus; tests should
        // ask for fields that exist.
        return document->pageAtIndex(page)->widgets().value(index);
    }
    PageViewFocus &focus() const { return *display.viewport()->findChild<PageViewFocus *>(); }
    PageViewLookUp &lookUp() const { return *display.findChild<PageViewLookUp *>(); }
    // Where a point of a page's space lies in the viewport.
    QPointF onViewport(qint64 page, QPointF inPage) const
    {
        // The point is added without scaling to the corner of the page's rectangle with the
        // smallest coordinates, which gives view space; the transform then takes it to the
        // viewport.
        return display.viewToViewport().map(display.layout().viewRectForPageNo(page).topLeft() + inPage);
    }

    // The order of the members matters. The window is made first because it is the parent of
    // display and next, and display, a member, is destroyed before the window, which would
    // otherwise try to delete it. The line edit is on the heap and is deleted by the window.
    QWidget window;
    RZPDFBackgroundPageRenderer renderer;
    RZPDFDocDisplay display{renderer, &window};
    PageViewEditing editing{display};
    QLineEdit *next = new QLineEdit(&window);
    std::shared_ptr<RZPDFDocument> document;
};

QByteArray twoPagesOfFields()
{
    return ModelFixtures::pagesWithFields(
        {{ModelFixtures::textField("first"), ModelFixtures::textField("second")}, {ModelFixtures::textField("third")}});
}

} // namespace

TEST_F(PageViewFocusTest, TheFirstFieldTakesTheFocusAndWearsTheRing)
{
    show(twoPagesOfFields());
    ASSERT_EQ(focus().imprintFocus(), fieldOnPage(0, 0));
    EXPECT_TRUE(display.hasFocus());
    ASSERT_TRUE(QTest::qWaitFor([this] { return focus().hasFocusRingRect(); }));
    // The field's box on the viewport, grown by the ring on every side.
    const QPointF lowerLeft = onViewport(0, {10, 10});
    const QPointF upperRight = onViewport(0, {90, 30});
    // The lower left and upper right corners, taken in this order, make a rectangle of negative
    // height where y grows downwards, so it is normalized before it grows. At one pixel a point,
    // the 80 by 20 field would get a ring of 88 by 28.
    const QRectF expected = QRectF(lowerLeft, upperRight).normalized().adjusted(-4, -4, 4, 4);
    EXPECT_NEAR(focus().focusRingRect().left(), expected.left(), 1);
    EXPECT_NEAR(focus().focusRingRect().top(), expected.top(), 1);
    EXPECT_NEAR(focus().focusRingRect().width(), expected.width(), 1);
    EXPECT_NEAR(focus().focusRingRect().height(), expected.height(), 1);

    // Losing the active window forgets the focused field.
    QEvent deactivate(QEvent::WindowDeactivate);
    // Sent to the view directly, so the test doesn't depend on another window becoming active.
    QApplication::sendEvent(&display, &deactivate);
    EXPECT_FALSE(focus().imprintFocus());
    EXPECT_FALSE(focus().hasFocusRingRect());
}

TEST_F(PageViewFocusTest, TabMovesThroughTheFieldsAndThenOutOfTheView)
{
    show(twoPagesOfFields());
    // Three fields, three Tabs: to the second field, across to the third on the next page, and
    // then out of the view, since there is no field left.
    QTest::keyClick(&display, Qt::Key_Tab);
    EXPECT_EQ(focus().imprintFocus(), fieldOnPage(0, 1));
    QTest::keyClick(&display, Qt::Key_Tab);
    EXPECT_EQ(focus().imprintFocus(), fieldOnPage(1, 0));
    QTest::keyClick(&display, Qt::Key_Tab);
    EXPECT_FALSE(focus().imprintFocus());
    ASSERT_TRUE(QTest::qWaitFor([this] { return next->hasFocus(); }));

    // Tabbing back into the view starts again at the first field.
    next->setFocus(Qt::TabFocusReason);
    // The reason is part of the case: it tells the view that the focus came by Tab, without a key
    // press.
    display.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([this] { return display.hasFocus(); }));
    EXPECT_EQ(focus().imprintFocus(), fieldOnPage(0, 0));
}

// The keyboard fills a form: typing goes into the focused field, Tab commits it and moves on
// running the next field's focus script, Shift-Tab goes back, and from before the first field
// to the last one.
TEST_F(PageViewFocusTest, TypingAndTabFillTheFieldsRunningTheirFocusScripts)
{
    // The backslashes belong to the PDF string, where they escape the parentheses; the script that
    // runs reads this.getField("log"). Since nothing types into "log", its value tells whether the
    // focus script of "second" ran.
    const QByteArray form = ModelFixtures::pagesWithFields(
        {{ModelFixtures::textField("first"),
          ModelFixtures::textField("second", R"(/AA << /Fo << /S /JavaScript /JS (this.getField\("log"\).value = "focused";) >> >>)"),
          ModelFixtures::textField("log")}});
    show(form);
    const auto valueOf = [this](const char *name) {
        return ScriptField::valueText(document->widgetsNamed(QString::fromLatin1(name)).value(0).get());
    };
    // Null unless a line edit has the focus, which is why the tests assert it before sending keys
    // to it.
    const auto line = [] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); };
    ASSERT_EQ(focus().imprintFocus(), fieldOnPage(0, 0));

    // The first key goes to the view, which opens an editor already holding "5". The "7" then goes
    // to that editor, and Tab commits "57".
    QTest::keyClicks(&display, u"5"_s);
    ASSERT_TRUE(line());
    QTest::keyClicks(line(), u"7"_s);
    QTest::keyClick(line(), Qt::Key_Tab);
    EXPECT_EQ(valueOf("first"), u"57"_s);
    EXPECT_EQ(focus().imprintFocus(), fieldOnPage(0, 1));
    EXPECT_EQ(valueOf("log"), u"focused"_s);

    ASSERT_TRUE(line());
    QTest::keyClicks(line(), u"6"_s);
    // Qt reports Shift-Tab as a key of its own, Key_Backtab, with Shift held.
    QTest::keyClick(line(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(valueOf("second"), u"6"_s);
    EXPECT_EQ(focus().imprintFocus(), fieldOnPage(0, 0));
    ASSERT_TRUE(line());
    // Coming back opens an editor on the committed value, not an empty one.
    EXPECT_EQ(line()->text(), u"57"_s);
    QTest::keyClick(line(), Qt::Key_Backtab, Qt::ShiftModifier);
    // Going back from the first field wraps round to the last, index 2, whereas Tab on the last
    // field leaves the view.
    EXPECT_EQ(focus().imprintFocus(), fieldOnPage(0, 2));

    // folvexdoc's typing and Tab take the same path.
    QTemporaryDir folder;
    const QString in = ModelFixtures::writeFile(folder, u"form.pdf"_s, form);
    const QString out = folder.filePath(u"filled.pdf"_s);
    // The same input as above in one run: "57", Tab, "6", Tab. The last Tab commits the second
    // field before the file is written, and the listing below has to show all three values, the
    // script's included.
    const ToolRun run = folvexdoc({u"track"_s, in, u"-o"_s, out, u"--tool"_s, QString::number(ToolState::selectText),
                                   u"type"_s, u"57"_s, u"tab"_s, u"type"_s, u"6"_s, u"tab"_s});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_EQ(folvexdoc({u"fields"_s, out}).out, u"1 RZPDFAnnotationWidgetText first = 57\n"
                                                 u"1 RZPDFAnnotationWidgetText second = 6\n"
                                                 u"1 RZPDFAnnotationWidgetText log = focused\n"_s);
}

TEST_F(PageViewFocusTest, OnlyTheFormToolWithoutATextSelectionFocusesAField)
{
    show(twoPagesOfFields());
    ASSERT_TRUE(focus().imprintFocus());
    // Another tool takes the focus off the field.
    editing.dispatch().setPaletteItem(ToolState::edit);
    EXPECT_FALSE(focus().imprintFocus());

    show(twoPagesOfFields(), ToolState::edit);
    EXPECT_FALSE(focus().imprintFocus());
    // With the object tool Tab must not bring a field into focus either.
    QTest::keyClick(&display, Qt::Key_Tab);
    EXPECT_FALSE(focus().imprintFocus());

    editing.dispatch().setPaletteItem(ToolState::selectText);
    // With the right tool back in place, the text selection is what has to keep the explicit call
    // below from focusing a field.
    editing.dispatch().textSelection().setStream({0, 0, 0, 3});
    focus().positionCursorToFirstFormField();
    EXPECT_FALSE(focus().imprintFocus());

    // A document without fields leaves the keyboard where it is.
    show(ModelFixtures::pages(1));
    EXPECT_FALSE(focus().imprintFocus());
}

TEST_F(PageViewFocusTest, AChangedFieldRecalculatesTheViewsForm)
{
    // The field SUM adds A and B, so 2 and 3 have to give 5. The backslashes again escape
    // parentheses inside a PDF string.
    show(PageViewFixtures::formWithCalculation(R"(AFSimple_Calculate\("SUM", ["A", "B"]\);)"));
    ScriptField::setValueFromScript(*document->widgetsNamed(u"A"_s).value(0), u"2"_s);
    ScriptField::setValueFromScript(*document->widgetsNamed(u"B"_s).value(0), u"3"_s);
    // The recalculation doesn't have to be done when the setters return, so the result is polled
    // for.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return ScriptField::valueText(document->widgetsNamed(u"SUM"_s).value(0).get()) == u"5"_s; }));
    EXPECT_FALSE(display.formScripts().recalculatingFormFields());
}

TEST_F(PageViewFocusTest, LookUpFindsTheWordOnAnyPageAndKeepsThePageInView)
{
    // Each page draws "Folvex" at (72, 600) in 24-point Helvetica.
    show(ModelFixtures::pages(2));
    display.goToPage(1);
    ASSERT_TRUE(display.pagesInSight().contains(0) || display.pagesInSight().contains(1));
    // Either page will do, as both draw the same word; the point just has to lie on a page in
    // sight for the look-up to reach it.
    const qint64 shownPage = display.pagesInSight().contains(1) ? 1 : 0;
    // Noted before the look-up, which must neither scroll the view nor change the page the tools
    // work on.
    const qsizetype toolsPage = editing.dispatch().context().firstPageInView();
    const int scrolled = display.verticalScrollBar()->value();

    // The word starts at x 72 on the baseline 600, so (100, 607) is 28 points into it and 7 above
    // the baseline, inside the 24-point letters.
    EXPECT_TRUE(lookUp().lookUpAt(onViewport(shownPage, {100, 607})));
    EXPECT_EQ(lookUp().panel().word(), u"Folvex"_s);
    EXPECT_EQ(editing.dispatch().context().firstPageInView(), toolsPage);
    EXPECT_EQ(display.verticalScrollBar()->value(), scrolled);

    // Off the words, and over a widget inside the view, there is nothing to look up.
    EXPECT_FALSE(lookUp().lookUpAt(onViewport(shownPage, {300, 300})));
    QWidget inside(display.viewport());
    // A 10 by 10 widget centred on the point that found the word a moment ago, so its presence
    // alone makes the look-up fail.
    inside.setGeometry(QRect(onViewport(shownPage, {100, 607}).toPoint() - QPoint(5, 5), QSize(10, 10)));
    inside.show();
    EXPECT_FALSE(lookUp().lookUpAt(onViewport(shownPage, {100, 607})));
}

// With the object tool a click selects any form field as an object (its properties then show
// in the inspector); the text and form tool leaves them unselected.
TEST_F(PageViewFocusTest, TheObjectToolSelectsEachKindOfFieldByAClickOrARubberBand)
{
    // One field of each kind. In the PDF format the Ff value 131072 makes a choice field a combo
    // box and 65536 makes a button a push button; without them they are a list box and a check
    // box.
    const QByteArray form = ModelFixtures::pagesWithFields(
        {{ModelFixtures::textField("text"), "/FT /Ch /T (list) /Opt [(Apple) (Pear)] /V (Pear)",
          "/FT /Ch /T (combo) /Ff 131072 /Opt [(Red) (Green)]", "/FT /Btn /T (push) /Ff 65536",
          "/FT /Btn /T (box) /AP << /N << /Yes 200 0 R /Off 200 0 R >> >>"}});
    show(form, ToolState::edit);
    for (qsizetype index = 0; index < 5; ++index) {
        const auto field = fieldOnPage(0, index);
        // The middle of the field (80 × 20, 90 apart from x 10).
        QTest::mouseClick(display.viewport(), Qt::LeftButton, {}, onViewport(0, {50.0 + 90 * index, 20}).toPoint());
        EXPECT_EQ(editing.dispatch().selection().items(), QList({field})) << field->fieldName()->toStdString();
    }
    // A rubber band from beside the first field into the second takes both.
    editing.dispatch().selection().selectNone();
    // The band spans x 5 to 135 and y 5 to 40. It holds the first field (x 10 to 90) whole but
    // just part of the second (x 100 to 180), so touching a field is enough to select it.
    const QPoint from = onViewport(0, {5, 40}).toPoint();
    const QPoint to = onViewport(0, {135, 5}).toPoint();
    QMouseEvent press(QEvent::MouseButtonPress, from, display.viewport()->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(display.viewport(), &press);
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + (to - from) * step / 4;
        // A move names no button of its own but lists the left one as held, which makes it a drag.
        QMouseEvent move(QEvent::MouseMove, at, display.viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(display.viewport(), &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, to, display.viewport()->mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, {});
    QApplication::sendEvent(display.viewport(), &release);
    auto banded = editing.dispatch().selection().items();
    // Both lists are sorted, by pointer, so that the order of selection doesn't matter.
    std::sort(banded.begin(), banded.end());
    auto firstTwo = QList({fieldOnPage(0, 0), fieldOnPage(0, 1)});
    std::sort(firstTwo.begin(), firstTwo.end());
    EXPECT_EQ(banded, firstTwo);

    show(form, ToolState::selectText);
    // x 140 is the middle of the second field, a spot that selected it under the object tool.
    QTest::mouseClick(display.viewport(), Qt::LeftButton, {}, onViewport(0, {140, 20}).toPoint());
    EXPECT_TRUE(editing.dispatch().selection().items().isEmpty());
}
