/*
 * Checks the keyboard order of form fields in two ways: rewriting the page's object order by
 * position, and walking the fields with Tab under the page's own /Tabs setting. Both tests
 * generate a small PDF from a list of Field values through formOf and compare field names, which
 * namesOf extracts. The reset goes through ObjectEditCommands and must be undoable, while the walk
 * goes through TabOrder and FieldFocus and leaves the file order alone.
 */
#include "FakePageView.h"
#include "model/ModelFixtures.h"
#include "support/PdfBuilder.h"

#include "model/commands/ObjectEditCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/FieldFocus.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/ObjectSelection.h"
#include "model/view/editing/TabOrder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Field
{
    QByteArray name;
    int x, top; // the rectangle's left and upper edges; 20 tall
    // Raw PDF dictionary entries added to the widget, such as "/Ff 1" for read-only or "/F 2" for
    // hidden.
    QByteArray entries;
};

// One page holding the fields in the order given (objects from 20), under `pageEntries`.
std::shared_ptr<RZPDFDocument> formOf(const QList<Field> &fields, const QByteArray &pageEntries = {})
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    QByteArray annots;
    QByteArray references;
    quint32 number = 20;
    for (const Field &field : fields) {
        // PDF y grows upwards, so the lower edge is top - 20: x 10 and top 600 give /Rect [10 580
        // 60 600].
        pdf.set(number, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + field.name + ") /Rect ["
                            + QByteArray::number(field.x) + " " + QByteArray::number(field.top - 20) + " "
                            + QByteArray::number(field.x + 50) + " " + QByteArray::number(field.top) + "] /P 4 0 R "
                            + field.entries + " >>");
        // The number advances only here, after the object was set under it, so object and
        // reference agree.
        references += QByteArray::number(number++) + " 0 R ";
    }
    // Written after the loop because it needs the finished reference list. The same list serves
    // /Annots here and /Fields in the catalog, so each widget is both on the page and in the form.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Annots [" + references + "] "
                   + pageEntries + " >>");
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + references + "] /DA (/Helv 0 Tf 0 g) >> >>");
    return ModelFixtures::opened(pdf.build());
}

QStringList namesOf(const QList<std::shared_ptr<RZPDFImprint>> &objects)
{
    QStringList names;
    for (const auto &object : objects)
        names.append(object->fieldName().value_or(u"?"_s));
    return names;
}

} // namespace

// Tops 2 points apart are one row, read left to right; 4 points apart are two rows.
TEST(TabOrder, ResettingSortsTheFieldsIntoRowsAsOneUndoStep)
{
    // "right" is 2 points higher than "left" and comes earlier in the file, so neither a plain
    // sort by height nor the file order would put "left" first.
    const auto document = formOf({{"low", 10, 600, {}},
                                  {"right", 300, 702, {}},
                                  {"left", 100, 700, {}},
                                  {"under", 10, 696, {}}});
    const auto page = document->pageAtIndex(0);
    // Kept as a list of its own, because the reset reorders the page's list. The comparison after
    // undo is by object, not by name.
    const RZPDFPage::ImprintList before = *page->imprints();
    FakePageView view(document);
    ObjectSelection selection;
    ToolState tool;
    ObjectEditCommands commands(view, selection, tool);
    commands.resetTabOrder(u"Reset Tab Order"_s);
    EXPECT_EQ(namesOf(*page->imprints()), (QStringList{u"left"_s, u"right"_s, u"under"_s, u"low"_s}));
    EXPECT_EQ(document->undoManager().undoActionName(), u"Reset Tab Order"_s);
    document->undoManager().undo();
    EXPECT_EQ(*page->imprints(), before);
}

// The page's /Tabs: rows, columns, or the order of its objects; Tab passes over read-only and
// hidden fields.
TEST(TabOrder, TabFollowsThePagesTabsAndSkipsFieldsThatTakeNoKeyboard)
{
    const QList<Field> fields = {{"b", 300, 700, {}},
                                 {"locked", 10, 650, "/Ff 1"},
                                 {"a", 10, 700, {}},
                                 {"hidden", 300, 650, "/F 2"},
                                 {"c", 10, 600, {}}};
    // By rows, the line at 700 gives a then b, and c follows at 600. By columns, x 10 gives a then
    // c before b at 300. /S and a missing entry both keep the file order b, a, c.
    const std::pair<QByteArray, QStringList> cases[] = {
        {"/Tabs /R", {u"a"_s, u"b"_s, u"c"_s}},
        {"/Tabs /C", {u"a"_s, u"c"_s, u"b"_s}},
        {"/Tabs /S", {u"b"_s, u"a"_s, u"c"_s}},
        {{}, {u"b"_s, u"a"_s, u"c"_s}},
    };
    for (const auto &[tabs, expected] : cases) {
        const auto document = formOf(fields, tabs);
        EXPECT_EQ(namesOf(TabOrder::focusableFields(*document->pageAtIndex(0))), expected) << tabs.constData();

        FakePageView view(document);
        MouseDispatch dispatch(view);
        dispatch.setPaletteItem(ToolState::selectText);
        QStringList walked;
        std::shared_ptr<RZPDFImprint> focus;
        // The walk starts with no focus, so the first Tab must enter the form at its first field.
        // Three steps visit the three fields that take the keyboard.
        for (int tab = 0; tab < 3; ++tab) {
            focus = *FieldFocus::afterTab(*document, dispatch, focus);
            walked.append(focus->fieldName().value_or(u"?"_s));
        }
        EXPECT_EQ(walked, expected) << tabs.constData();
        // Shift-Tab from the first comes round to the last.
        EXPECT_EQ((*FieldFocus::afterTab(*document, dispatch, FieldFocus::firstField(*document, dispatch), true))
                      ->fieldName(),
                  expected.last());
    }
}
