#include "model/ModelFixtures.h"
#include "model/editing/FakePageView.h"

#include "model/commands/ObjectEditCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/sidebar/FormFieldsModel.h"
#include "model/view/editing/ToolState.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QMimeData>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QStringList shown(const FormFieldsModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.index(row).data().toString();
    return rows;
}

} // namespace

TEST(FormFieldsModel, PagesHeadTheirFieldsAndAFieldMovesWithinItsPageAsOneStep)
{
    using ModelFixtures::textField;
    const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields(
        {{textField("a"), textField("b"), textField("c")}, {}, {textField("d"), textField("com.folvex.docID")}}));
    // The page view shows another page: fields restack on their own page all the same.
    FakePageView view(document);
    view.setFirstPageInView(2);
    ObjectSelection selection;
    ToolState tool;
    ObjectEditCommands objects(view, selection, tool);
    FormFieldsModel model(document, &objects);
    ASSERT_EQ(shown(model), (QStringList{u"Page 1 (3 field(s))"_s, u"a"_s, u"b"_s, u"c"_s, u"Page 3 (1 field(s))"_s, u"d"_s}));

    struct Case
    {
        int source, proposed;
        bool allowed;
    };
    const Case cases[] = {
        {1, 0, false}, // above the first page row
        {1, 1, false}, {1, 2, false}, // no change of order
        {1, 4, true},  // to the end of its page (above the next page row)
        {1, 5, false}, // into another page
        {3, 6, false}, // to the end of the list: the last page is another
        {0, 3, false}, // a page row does not move
    };
    for (const Case &test : cases)
        EXPECT_EQ(model.canMove(test.source, test.proposed), test.allowed) << test.source << " above " << test.proposed;

    ASSERT_TRUE(model.move(1, 4));
    EXPECT_EQ(shown(model).mid(1, 3), (QStringList{u"b"_s, u"c"_s, u"a"_s}));
    EXPECT_EQ(document->undoManager().undoActionName(), u"FolvexContextMenuArrange"_s);
    ASSERT_TRUE(model.move(3, 1));
    EXPECT_EQ(shown(model).mid(1, 3), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    const auto undoAndShow = [&] {
        document->undoManager().undo();
        model.refresh();
        return shown(model).mid(1, 3);
    };
    EXPECT_EQ(undoAndShow(), (QStringList{u"b"_s, u"c"_s, u"a"_s}));
    EXPECT_EQ(undoAndShow(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_FALSE(document->undoManager().canUndo());
    document->undoManager().redo();
    model.refresh();
    EXPECT_EQ(shown(model).mid(1, 3), (QStringList{u"b"_s, u"c"_s, u"a"_s}));
    // Without the page view's commands nothing moves.
    FormFieldsModel alone(document, nullptr);
    EXPECT_FALSE(alone.move(1, 4));

    // A row dragged in this process drops; the same text from elsewhere does not.
    const std::unique_ptr<QMimeData> dragged(model.mimeData({model.index(1)}));
    EXPECT_TRUE(model.canDropMimeData(dragged.get(), Qt::MoveAction, 4, 0, {}));
    QMimeData forged;
    forged.setData(FormFieldsModel::kRowMimeType, "0 1");
    EXPECT_FALSE(model.canDropMimeData(&forged, Qt::MoveAction, 4, 0, {}));
}
