#include "model/ModelFixtures.h"

#include "model/document/RZPDFDocument.h"
#include "model/forms/RZPDFFormField.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/imprints/text/TextEditSession.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/InPlaceEditing.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Editor = InPlaceEditing::Editor;

// One page: a text field "name" holding "Ann", a check box, and a text box "Box" from (100, 100)
// to (300, 140).
class InPlaceEditingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document = ModelFixtures::opened(ModelFixtures::pagesWithFields(
            {{ModelFixtures::textField("name", "/V (Ann)"), "/FT /Btn /T (agree)"}}));
        page = document->pageAtIndex(0);
        const auto widgets = page->widgets();
        ASSERT_EQ(widgets.size(), 2);
        field = widgets.at(0);
        checkBox = widgets.at(1);
        auto text = RZPDFTextImprint::newTextStorage();
        QTextCursor(text.get()).insertText(u"Box"_s);
        box = RZPDFTextImprint::imprintWithTextStorage(std::move(text), page);
        box->geometry().setRectControlPointsOrigin({100, 100}, {300, 140}, 0);
        page->imprints();
        page->insertImprint(box);
        document->setDocumentEdited(false);
    }

    QString fieldValue() const
    {
        return dynamic_cast<RZPDFFormField &>(*field).valueOrNil().value_or(QVariant()).toString();
    }

    std::shared_ptr<RZPDFDocument> document;
    std::shared_ptr<RZPDFPage> page;
    std::shared_ptr<RZPDFImprint> field;
    std::shared_ptr<RZPDFImprint> checkBox;
    std::shared_ptr<RZPDFTextImprint> box;
    InPlaceEditing editing;
};

} // namespace

TEST_F(InPlaceEditingTest, OnlyTextBoxesAndTextFieldsOpenAnEditor)
{
    EXPECT_EQ(InPlaceEditing::editorFor(*box), Editor::textBox);
    EXPECT_EQ(InPlaceEditing::editorFor(*field), Editor::textField);
    EXPECT_EQ(InPlaceEditing::editorFor(*checkBox), Editor::none);

    ASSERT_TRUE(editing.open(field, 0, {}, 1));
    // An object without an editor closes the open one and opens nothing.
    EXPECT_FALSE(editing.open(checkBox, 0, {}, 1));
    EXPECT_EQ(editing.editor(), Editor::none);
    EXPECT_FALSE(editing.isEditing(*checkBox));
    EXPECT_FALSE(editing.isEditing(*field));
    EXPECT_FALSE(editing.type(u"x"_s));
}

TEST_F(InPlaceEditingTest, TypingReplacesTheFieldsValueWhichItTakesWhenTheEditorCloses)
{
    ASSERT_TRUE(editing.open(field, 0, {}, 1));
    EXPECT_TRUE(editing.isEditing(*field));
    EXPECT_EQ(editing.fieldText(), u"Ann"_s);
    // The whole value starts selected: the first keys replace it, later ones follow them.
    EXPECT_TRUE(editing.type(u"Bo"_s));
    EXPECT_TRUE(editing.type(u"b"_s));
    EXPECT_EQ(editing.fieldText(), u"Bob"_s);
    EXPECT_EQ(fieldValue(), u"Ann"_s);
    editing.close();
    EXPECT_EQ(fieldValue(), u"Bob"_s);
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_EQ(editing.imprint(), nullptr);

    // Closing with the value unchanged stores nothing.
    document->setDocumentEdited(false);
    ASSERT_TRUE(editing.open(field, 0, {}, 1));
    editing.close();
    EXPECT_FALSE(document->isDocumentEdited());
}

TEST_F(InPlaceEditingTest, ATextBoxIsEditedInPlaceUntilTheEditorCloses)
{
    // Three clicks select the paragraph the typing replaces.
    ASSERT_TRUE(editing.open(box, 0, {150, 120}, 3));
    ASSERT_NE(editing.session(), nullptr);
    EXPECT_EQ(editing.pageIndex(), 0);
    EXPECT_TRUE(box->snapshot()->drawing.steps.empty());
    EXPECT_TRUE(editing.type(u"Boxes"_s));
    EXPECT_EQ(box->textStorage().toPlainText(), u"Boxes"_s);
    // Opening the field ends the box's session: the box draws its text again.
    ASSERT_TRUE(editing.open(field, 0, {}, 1));
    EXPECT_EQ(editing.session(), nullptr);
    EXPECT_FALSE(box->snapshot()->drawing.steps.empty());
    EXPECT_EQ(box->textStorage().toPlainText(), u"Boxes"_s);
}
