// New form fields from the form tools: names, sizes, one undo step, and the saved form as
// other readers see it.
#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"
#include "model/editing/FakePageView.h"

#include "model/commands/ObjectEditCommands.h"
#include "model/forms/FieldNames.h"
#include "model/forms/RZPDFFormField.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/tools/ToolRegistry.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButton.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The field a press and release of `tool` made on page 1.
std::shared_ptr<RZPDFImprint> drawField(MouseDispatch &dispatch, FakePageView &view, int tool, QPointF press,
                                        QPointF release)
{
    // Set anew for each field, because the view goes back to the edit tool once a field is drawn.
    dispatch.setPaletteItem(tool);
    dispatch.mouseDown(view.at(0, press));
    // A press and release at the same point is a click, so no drag event is sent and the tool
    // falls back on its own size.
    if (release != press)
        dispatch.mouseDragged(view.at(0, release));
    dispatch.mouseUp(view.at(0, release));
    // The newest object the view was told of is the field. For a check box or radio button this is
    // the box; its label is found through the page instead.
    return view.newObjects.isEmpty() ? nullptr : view.newObjects.last();
}

// The rectangle as the wrapped PDF object holds it, with the origin at the lower left corner.
// Comparing this checks what goes into the file rather than what the view draws.
QRectF fileRect(const RZPDFImprint &field)
{
    return field.pdfImprint()->rect();
}

// qpdf's view of the saved form: full name → field type.
std::optional<QMap<QString, QString>> qpdfFields(const QString &pdf)
{
    // No value means that qpdf is not installed, which callers can tell from an empty map, a form
    // without fields.
    if (!have(u"qpdf"_s))
        return std::nullopt;
    const QString json = runProgram(u"qpdf"_s, {u"--json"_s, u"--json-key=acroform"_s, pdf}).out;
    QMap<QString, QString> fields;
    const QJsonArray list = QJsonDocument::fromJson(json.toUtf8()).object()[u"acroform"_s][u"fields"_s].toArray();
    // The map sorts by name, so its keys can be compared with a sorted list. Two fields with the
    // same full name would leave a single entry.
    for (const QJsonValue &field : list)
        fields.insert(field[u"fullname"_s].toString(), field[u"fieldtype"_s].toString());
    return fields;
}

} // namespace

TEST(FieldNames, TakeTheLowestNumberNoFieldHas)
{
    // Gaps are filled before the count goes on: with 1 and 3 in use the result is 2. A name that
    // is used twice counts once, so 1, 1 and 2 give 3. The match is exact, so neither "Checkbox01"
    // nor "checkbox1" takes the number 1.
    const struct {
        QStringList used;
        QString expected;
    } cases[] = {
        {{}, u"Checkbox1"_s},
        {{u"Checkbox1"_s, u"Checkbox3"_s}, u"Checkbox2"_s},
        {{u"Checkbox1"_s, u"Checkbox1"_s, u"Checkbox2"_s}, u"Checkbox3"_s},
        // Other bases and names that only start alike take nothing away.
        {{u"Checkbox"_s, u"Checkbox01"_s, u"Radio1"_s, u"checkbox1"_s}, u"Checkbox1"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FieldNames::generate(u"Checkbox"_s, c.used), c.expected) << c.used.join(u',').toStdString();
}

TEST(FormFieldTools, AClickMakesEachKindNamedAndSizedAsItsKind)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    FakePageView view{document};
    MouseDispatch dispatch{view};
    // The cases share one page and run in order, so the names depend on what came before. Both
    // choice tools count on the base "Choice", which makes the list Choice2 after the pop-up's
    // Choice1, and the last check box becomes Checkbox2. A case moved or added in between changes
    // the expected names.
    const struct {
        int tool;
        QString name;
        QSizeF size;
        ImprintKind kind;
    } cases[] = {
        {ToolRegistry::formTextField, u"TextField1"_s, {100, 50}, ImprintKind::textField},
        {ToolRegistry::formCheckBox, u"Checkbox1"_s, {24, 24}, ImprintKind::buttonField},
        {ToolRegistry::formRadioButton, u"Radio1"_s, {24, 24}, ImprintKind::buttonField},
        {ToolRegistry::formPopUpChoice, u"Choice1"_s, {100, 24}, ImprintKind::choiceField},
        {ToolRegistry::formListChoice, u"Choice2"_s, {100, 24}, ImprintKind::choiceField},
        {ToolRegistry::formSignature, u"SignatureField1"_s, {120, 50}, ImprintKind::signatureField},
        {ToolRegistry::formSubmit, u"Submit1"_s, {64, 24}, ImprintKind::buttonField},
        {ToolRegistry::formCheckBox, u"Checkbox2"_s, {24, 24}, ImprintKind::buttonField},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The click is at y = 700 and y grows upwards, so a text field 50 high has its origin at
        // 650 and a check box 24 high at 676.
        const auto field = drawField(dispatch, view, c.tool, {100, 700}, {100, 700});
        ASSERT_TRUE(field);
        EXPECT_EQ(field->kind(), c.kind);
        EXPECT_EQ(field->fieldName(), c.name);
        // The top left corner is where the click was.
        EXPECT_EQ(fileRect(*field), QRectF(QPointF(100, 700 - c.size.height()), c.size));
        // The view being told of the field is not enough; it must also be among the page's
        // imprints.
        EXPECT_TRUE(document->pageAtIndex(0)->imprints()->contains(field));
        EXPECT_EQ(dispatch.toolState().paletteState(), int(ToolRegistry::edit)) << "the view goes back to selecting";
    }
}

TEST(FormFieldTools, ADragSizesTheFieldWithinItsKindsRules)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    FakePageView view{document};
    MouseDispatch dispatch{view};
    // Each drag starts at (100, 700) and goes down and right, and the rectangles give the lower
    // left corner. The text field takes the drag as it is: 200 wide, and 40 high from 660 to 700.
    // The check box drops the width of 200 and keeps the height of 30. The signature drag of 50 by
    // 20 grows to 120 by 36, downwards from the press, so its origin is 700 - 36 = 664.
    const struct {
        int tool;
        QPointF release;
        QRectF rect;
    } cases[] = {
        {ToolRegistry::formTextField, {300, 660}, {100, 660, 200, 40}},
        // Buttons are square, as high as drawn.
        {ToolRegistry::formCheckBox, {300, 670}, {100, 670, 30, 30}},
        // A signature field is at least 120 × 36; a submit button takes 64 × 24 where it is small.
        {ToolRegistry::formSignature, {150, 680}, {100, 664, 120, 36}},
        {ToolRegistry::formSubmit, {110, 690}, {100, 676, 64, 24}},
        {ToolRegistry::formSubmit, {180, 660}, {100, 660, 80, 40}},
    };
    for (const auto &c : cases) {
        const auto field = drawField(dispatch, view, c.tool, {100, 700}, c.release);
        ASSERT_TRUE(field);
        // The field's name in the message tells which case failed, as the two submit cases get
        // different numbers.
        EXPECT_EQ(fileRect(*field), c.rect) << field->fieldName().value_or(QString()).toStdString();
    }
}

// A check box or radio button is a square as high as drawn; what the drag drew past the square
// (at least 84 points) is its label's, "Text" from 4 points right of the box, in line with it.
// Box and label are added, selected and undone together.
TEST(FormFieldTools, ACheckBoxOrRadioButtonGetsATextLabelInTheSameStep)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    const auto page = document->pageAtIndex(0);
    FakePageView view{document};
    MouseDispatch dispatch{view};
    // The first drag is 120 wide and 20 high: the box takes 20, the gap 4, and the label the rest
    // from 124 to 220, which is 96. The second drag leaves 26 points beside the box after the gap,
    // so the label gets its least width of 80 and reaches past the point of release.
    const struct {
        int tool;
        QPointF release;
        QRectF box;
        QRectF label;
    } cases[] = {
        {ToolRegistry::formCheckBox, {220, 680}, {100, 680, 20, 20}, {124, 680, 96, 20}},
        {ToolRegistry::formCheckBox, {150, 680}, {100, 680, 20, 20}, {124, 680, 80, 20}},
        {ToolRegistry::formRadioButton, {220, 680}, {100, 680, 20, 20}, {124, 680, 96, 20}},
        // A click: the 24-point square, the least label.
        {ToolRegistry::formCheckBox, {100, 700}, {100, 676, 24, 24}, {128, 676, 80, 24}},
    };
    qbpdf::UndoManager &undo = document->undoManager();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.release.x());
        // Counted again for each case, since the redo at the end of a case leaves its box and
        // label on the page.
        const qsizetype before = page->imprints()->size();
        const auto box = drawField(dispatch, view, c.tool, {100, 700}, c.release);
        ASSERT_TRUE(box);
        EXPECT_EQ(fileRect(*box), c.box);
        // Asserted before the label is looked up, because the lookup takes the imprint that
        // follows the box and needs it to exist.
        ASSERT_EQ(page->imprints()->size(), before + 2);
        // The label comes directly after its box in the page's order.
        const auto label = page->imprints()->at(page->imprints()->indexOf(box) + 1);
        EXPECT_EQ(label->kind(), ImprintKind::textBox);
        EXPECT_EQ(label->displayStringRep(), u"Text"_s);
        // The label's place is read from its drawn bounds, the box's from the PDF object; both are
        // in page points.
        EXPECT_EQ(label->geometry().drawnBounds(), c.label);
        // The order matters too: the box first, then its label.
        EXPECT_EQ(dispatch.selection().items(), (ObjectSelection::Items{box, label}));
        undo.undo();
        EXPECT_EQ(page->imprints()->size(), before) << "one undo takes both away";
        undo.redo();
        // Redo must bring back the very same objects, since the list is searched for the pointers
        // held here.
        EXPECT_TRUE(page->imprints()->contains(box) && page->imprints()->contains(label));
    }
}

TEST(FormFieldTools, ANewFieldIsOneUndoStepAndSavesIntoTheForm)
{
    // The page starts out with a TextField1, so a field drawn on it must count names that came
    // with the file and become TextField2.
    const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields({{ModelFixtures::textField("TextField1")}}));
    FakePageView view{document};
    MouseDispatch dispatch{view};
    const qsizetype before = document->pageAtIndex(0)->imprints()->size();
    const auto text = drawField(dispatch, view, ToolRegistry::formTextField, {100, 700}, {300, 680});
    ASSERT_TRUE(text);
    EXPECT_EQ(text->fieldName(), u"TextField2"_s);
    qbpdf::UndoManager &undo = document->undoManager();
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    EXPECT_EQ(document->pageAtIndex(0)->imprints()->size(), before);
    undo.redo();
    EXPECT_EQ(document->pageAtIndex(0)->imprints()->size(), before + 1);
    // One field of each remaining kind, made by a click, so that the saved form holds text,
    // button, choice and signature fields together.
    for (const int tool : {int(ToolRegistry::formCheckBox), int(ToolRegistry::formRadioButton),
                           int(ToolRegistry::formPopUpChoice), int(ToolRegistry::formListChoice),
                           int(ToolRegistry::formSignature), int(ToolRegistry::formSubmit)})
        ASSERT_TRUE(drawField(dispatch, view, tool, {100, 600}, {100, 600}));

    QTemporaryDir folder;
    // The file on disk is for qpdf and pdfinfo further down; the project's own reader gets the
    // data straight from memory.
    const QString saved = ModelFixtures::writeFile(folder, u"form.pdf"_s,
                                                   document->pdfDocument()->dataRepresentationForUpdatedDocument());
    const auto reread = ModelFixtures::opened(document->pdfDocument()->dataRepresentationForUpdatedDocument());
    QStringList names = reread->widgetNames();
    // Sorted because the expected list is alphabetical. The same list is compared with the sorted
    // keys of qpdf's map below.
    names.sort();
    const QStringList expected{u"Checkbox1"_s, u"Choice1"_s, u"Choice2"_s, u"Radio1"_s, u"SignatureField1"_s,
                               u"Submit1"_s, u"TextField1"_s, u"TextField2"_s};
    EXPECT_EQ(names, expected);
    // value(0) gives a null pointer where no widget has the name, so the assertion below stops the
    // test before the pointer is used.
    const auto combo = reread->widgetsNamed(u"Choice1"_s).value(0);
    ASSERT_TRUE(combo);
    EXPECT_FALSE(std::static_pointer_cast<QBPDFAnnotationWidget>(combo->pdfImprint())->value())
        << "a new combo box has no value, not an empty list";
    // The skip ends the test here. It comes after the checks that need no outside tool, so those
    // run on every machine.
    if (!have(u"qpdf"_s) || !have(u"pdfinfo"_s))
        GTEST_SKIP() << "qpdf and pdfinfo check the saved form";
    EXPECT_TRUE(qpdfFindsNoErrors(saved));
    const auto fields = qpdfFields(saved);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->keys(), expected);
    // PDF has four field types: /Tx for text, /Btn for buttons, /Ch for choices and /Sig for
    // signatures. Check boxes, radio buttons and submit buttons share /Btn.
    EXPECT_EQ(fields->value(u"TextField2"_s), u"/Tx"_s);
    EXPECT_EQ(fields->value(u"Checkbox1"_s), u"/Btn"_s);
    EXPECT_EQ(fields->value(u"Choice1"_s), u"/Ch"_s);
    EXPECT_EQ(fields->value(u"SignatureField1"_s), u"/Sig"_s);
    EXPECT_TRUE(toolOutput(u"pdfinfo"_s, {saved}).contains(u"AcroForm"_s));
}

TEST(FormFieldTools, ResetFormEmptiesTheFieldsAndForgetsTheHistory)
{
    // Field a has a value but no default; field b has the value x and the default "start" in /DV.
    // A reset must treat the two differently.
    const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields(
        {{ModelFixtures::textField("a", "/V (typed)"), ModelFixtures::textField("b", "/V (x) /DV (start)")}}));
    FakePageView view{document};
    MouseDispatch dispatch{view};
    // Puts a step into the undo history first, so that the empty history after the reset says
    // something.
    ASSERT_TRUE(drawField(dispatch, view, ToolRegistry::formCheckBox, {300, 300}, {300, 300}));
    ASSERT_TRUE(document->undoManager().canUndo());
    ObjectEditCommands commands(view, dispatch.selection(), dispatch.toolState());
    commands.resetForm();
    // The cast gives null for a widget that is not found or is no form field, and the result is
    // then no value.
    const auto valueOf = [&](const QString &name) {
        const auto field = dynamic_cast<RZPDFFormField *>(document->widgetsNamed(name).value(0).get());
        return field ? field->valueOrNil() : std::nullopt;
    };
    // Without a default the field loses its value altogether.
    EXPECT_EQ(valueOf(u"a"_s), std::nullopt);
    // With a default, the reset goes back to it instead of emptying the field.
    EXPECT_EQ(valueOf(u"b"_s), QVariant(u"start"_s));
    EXPECT_FALSE(document->undoManager().canUndo());
    // The history is empty, yet the document still counts as edited, so the state of the undo
    // stack cannot stand in for this flag.
    EXPECT_TRUE(document->isDocumentEdited());
}

TEST(FormFieldTools, FolvexdocDrawsFieldsWithTheFormTools)
{
    QTemporaryDir folder;
    // Names 1 and 3 are taken in the file, so the tool has to find the gap and use Checkbox2.
    const QString form = ModelFixtures::writeFile(
        folder, u"form.pdf"_s,
        ModelFixtures::pagesWithFields({{"/FT /Btn /T (Checkbox1)", "/FT /Btn /T (Checkbox3)"}}));
    const QString out = folder.filePath(u"out.pdf"_s);
    const ToolRun box = folvexdoc({u"new-field"_s, form, u"-o"_s, out, u"--page"_s, u"1"_s, u"--kind"_s,
                                   u"checkbox"_s, u"--at"_s, u"100"_s, u"700"_s});
    ASSERT_EQ(box.status, 0) << box.err.toStdString();
    // A click gives the 24-point box from 100 to 124. The label starts 4 points on at 128 and ends
    // at 128 + 80 = 208, both from 676 to 700.
    EXPECT_EQ(box.out, u"field Checkbox2 100.00 676.00 124.00 700.00\nlabel Text 128.00 676.00 208.00 700.00\n"_s);
    if (have(u"pdftotext"_s) && have(u"qpdf"_s)) {
        EXPECT_TRUE(qpdfFindsNoErrors(out));
        // Split into words, so that "Text" must stand alone and not as part of a longer word. The
        // check of the input file below shows that the word came with the label.
        EXPECT_TRUE(toolOutput(u"pdftotext"_s, {out, u"-"_s}).simplified().split(u' ').contains(u"Text"_s));
        EXPECT_FALSE(toolOutput(u"pdftotext"_s, {form, u"-"_s}).contains(u"Text"_s));
    }
    // Works on the file from the run before and writes to a new path. The drag from (100, 700 -
    // 100) to (250, 580) gives a field 150 by 20.
    const ToolRun text = folvexdoc({u"new-field"_s, out, u"-o"_s, out + u"2"_s, u"--page"_s, u"1"_s, u"--kind"_s,
                                    u"text"_s, u"--at"_s, u"100"_s, u"600"_s, u"--to"_s, u"250"_s, u"580"_s});
    ASSERT_EQ(text.status, 0) << text.err.toStdString();
    EXPECT_EQ(text.out, u"field TextField1 100.00 580.00 250.00 600.00\n"_s);
    // Without qpdf there is no map and the check is left out. The label is page text and no field,
    // so it does not turn up among the names.
    if (const auto fields = qpdfFields(out + u"2"_s)) {
        EXPECT_EQ(fields->keys(), QStringList({u"Checkbox1"_s, u"Checkbox2"_s, u"Checkbox3"_s, u"TextField1"_s}));
    }
    // An unknown kind is an error in the call itself and ends with 2.
    EXPECT_EQ(folvexdoc({u"new-field"_s, form, u"-o"_s, out, u"--page"_s, u"1"_s, u"--kind"_s, u"slider"_s,
                         u"--at"_s, u"1"_s, u"1"_s})
                  .status,
              2);
}

// A submit button made by folvexdoc is one when the file is opened again: it sends to --url,
// or, without one, takes the submit sheet's first target as the window's sheet gives it.
TEST(FormFieldTools, FolvexdocGivesANewSubmitButtonItsTarget)
{
    QTemporaryDir folder;
    const QString form = ModelFixtures::writeFile(folder, u"form.pdf"_s, ModelFixtures::pagesWithFields({{}}));
    const QString out = folder.filePath(u"out.pdf"_s);
    // Holds the extra arguments for a run and the target that the reopened button must report.
    struct Case
    {
        QStringList url;
        QString target;
    };
    for (const Case &c : {Case{{}, u""_s}, Case{{u"--url"_s, u"https://example.org/form"_s}, u"https://example.org/form"_s},
                          Case{{u"--url"_s, u"mailto:forms@example.org"_s}, u"mailto:forms@example.org"_s}}) {
        // Each pass starts again from the same form, not from the last output, so the button is
        // called Submit1 every time. An empty argument list adds nothing to the call.
        const ToolRun run = folvexdoc(QStringList{u"new-field"_s, form, u"-o"_s, out, u"--page"_s, u"1"_s, u"--kind"_s,
                                                  u"submit"_s, u"--at"_s, u"100"_s, u"700"_s}
                                      + c.url);
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        // Read back from disk, so the checks are about what was saved and not about the tool's
        // state in memory.
        QFile saved(out);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const auto reopened = ModelFixtures::opened(saved.readAll());
        // The cast succeeds only if the reader makes a button widget of the saved field, which the
        // submit checks below need.
        const auto button = std::dynamic_pointer_cast<QBPDFAnnotationWidgetButton>(
            reopened->widgetsNamed(u"Submit1"_s).value(0)->pdfImprint());
        ASSERT_TRUE(button) << c.target.toStdString();
        EXPECT_TRUE(button->isSubmitButton()) << c.target.toStdString();
        EXPECT_EQ(button->submitURLString(), c.target);
    }
    // Only a submit button takes a target.
    EXPECT_EQ(folvexdoc({u"new-field"_s, form, u"-o"_s, out, u"--page"_s, u"1"_s, u"--kind"_s, u"text"_s, u"--at"_s,
                         u"100"_s, u"700"_s, u"--url"_s, u"https://example.org/"_s})
                  .status,
              2);
}
