/*
 * Checks how the keyboard focus moves between form fields and how a double click reaches a submit
 * button. Each test builds a small form in memory, puts a MouseDispatch on a FakePageView and
 * chooses the tool through it. The focus functions then take that dispatch, because the current
 * tool decides whether fields take the focus.
 */
#include "FakePageView.h"
#include "model/ModelFixtures.h"

#include "model/imprints/RZPDFImprint.h"
#include "model/view/editing/FieldFocus.h"
#include "model/view/editing/MouseDispatch.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(FieldFocus, TabWalksTheShownFieldsInPageOrderUnderTheFormTool)
{
    // Page 1: "a", a hidden field, "b"; page 2: "c".
    const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields(
        {{ModelFixtures::textField("a"), ModelFixtures::textField("hidden", "/F 2"), ModelFixtures::textField("b")},
         {ModelFixtures::textField("c")}}));
    FakePageView view(document);
    MouseDispatch dispatch(view);
    // Turns a result into text that can be compared: "none" for no field, "?" for a field without
    // a name.
    const auto named = [&](const std::shared_ptr<RZPDFImprint> &field) {
        return field ? field->fieldName().value_or(u"?"_s) : u"none"_s;
    };

    dispatch.setPaletteItem(ToolState::selectText);
    const auto first = FieldFocus::firstField(*document, dispatch);
    EXPECT_EQ(named(first), u"a"_s);
    std::shared_ptr<RZPDFImprint> focus = first;
    QStringList walked;
    for (int tab = 0; tab < 3; ++tab) {
        const auto next = FieldFocus::afterTab(*document, dispatch, focus);
        // The result has two layers. An empty outer value means Tab is not handled at all, while a
        // null field inside it means the focus leaves the fields, so the third pass still
        // satisfies this check.
        ASSERT_TRUE(next);
        focus = *next;
        walked.append(named(focus));
    }
    // Past the last field the keyboard leaves the view.
    EXPECT_EQ(walked, (QStringList{u"b"_s, u"c"_s, u"none"_s}));
    // The first field is looked for only so far.
    EXPECT_EQ(named(FieldFocus::fieldAfter(*document, focus, 1)), u"a"_s);
    // From "a" the inner search finds "b" on the same page. The outer one then starts at "b" and
    // must give nothing, since "c" is on the second page, beyond the limit of 1. Had the inner
    // call found nothing, the outer would start afresh and return "a".
    EXPECT_EQ(FieldFocus::fieldAfter(*document, FieldFocus::fieldAfter(*document, first, 1), 1), nullptr);

    // Under another tool no field takes the focus and Tab is not the view's.
    dispatch.setPaletteItem(ToolState::edit);
    EXPECT_EQ(FieldFocus::firstField(*document, dispatch), nullptr);
    // The start is still the valid field "a", so the empty answer is due to the tool alone.
    EXPECT_FALSE(FieldFocus::afterTab(*document, dispatch, first));
}

TEST(FieldFocus, ADoubleClickOnASubmitButtonEditsItsTarget)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields(
        {{"/FT /Btn /T (send) /Ff 65536 /A << /S /SubmitForm /F << /FS /URL /F (https://h/f) >> /Flags 4 >>",
          "/FT /Btn /T (push) /Ff 65536"}}));
    FakePageView view(document);
    MouseDispatch dispatch(view);
    const auto send = document->widgetsNamed(u"send"_s).value(0);
    const auto push = document->widgetsNamed(u"push"_s).value(0);
    const auto doubleClick = [&](const std::shared_ptr<RZPDFImprint> &button) {
        const QPointF middle = button->geometry().bounds().center();
        // A double click arrives as two press and release pairs with click counts 1 and 2, so the
        // single-click handling runs first here too.
        for (int clicks : {1, 2}) {
            dispatch.mouseDown(view.at(0, middle, {}, clicks));
            dispatch.mouseUp(view.at(0, middle, {}, clicks));
        }
    };
    dispatch.setPaletteItem(ToolState::selectText);
    doubleClick(send);
    doubleClick(push);
    // One entry proves two things: "push", which has no submit action, adds nothing, and the first
    // click on "send" does not open the editing by itself.
    EXPECT_EQ(view.submitEdits, QList<std::shared_ptr<RZPDFImprint>>({send}));
}
