// Button and choice fields: their values in the model, in the saved file and through folvexdoc.
#include "ModelFixtures.h"
#include "ToolProcess.h"
#include "support/PdfBuilder.h"

#include "model/document/RZPDFDocument.h"
#include "model/forms/ChoiceValues.h"
#include "model/page/RZPDFAnnotationWidgetChoice.h"
#include "model/page/RZPDFAnnotationWidgetButtonCheckbox.h"
#include "model/page/RZPDFAnnotationWidgetButtonRadio.h"
#include "model/imprints/RZImprintSnapshot.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButton.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetChoice.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A page with a radio group R of three widgets (export values A, B, C) under one parent field.
QByteArray radioGroup()
{
    // The parent field lists its kids as objects 100 to 102 before they exist. The loop therefore
    // relies on add() handing out exactly these numbers right after object 99.
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(99, "<< /FT /Btn /Ff 49152 /T (R) /V /Off /Kids [100 0 R 101 0 R 102 0 R] >>");
    QByteArray annots;
    int x = 10;
    for (const char *state : {"A", "B", "C"}) {
        // Each widget has its own name for the on state, and that name is its export value. The
        // widgets carry no /T or /V of their own; both sit on the parent.
        const quint32 number = pdf.add("<< /Type /Annot /Subtype /Widget /Parent 99 0 R /AS /Off /Rect ["
                                       + QByteArray::number(x) + " 10 " + QByteArray::number(x + 20) + " 30] /AP << /N << /"
                                       + state + " 200 0 R /Off 200 0 R >> >> /P 4 0 R >>");
        annots += QByteArray::number(number) + " 0 R ";
        x += 30;
    }
    // One stream draws both the on and the off state of all three widgets, so pixels cannot tell
    // them apart and the tests read /AS instead.
    pdf.setStream(200, "", "0 g 0 0 5 5 re f");
    // Replaces the page and the catalog made by withPages, since the page needs its /Annots and
    // the catalog its /AcroForm. The widgets' /P entries point at object 4, so the page must keep
    // that number.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Annots [" + annots + "] >>");
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [99 0 R] >> >>");
    return pdf.build();
}

// The entries given are appended to a box that is drawn as off, so a caller can add /V or /DV. /AS
// stays Off even when /V says Yes.
QByteArray checkBox(const QByteArray &entries)
{
    return "/FT /Btn /T (box) /AS /Off /AP << /N << /Yes 200 0 R /Off 200 0 R >> >> " + entries;
}

// Gives null for a widget that is not a button. The helpers below dereference the result directly,
// so they may be used on button fields only.
std::shared_ptr<RZPDFAnnotationWidgetButton> buttonOf(const std::shared_ptr<RZPDFImprint> &imprint)
{
    return std::dynamic_pointer_cast<RZPDFAnnotationWidgetButton>(imprint);
}

// One flag per widget, in the order of widgetsNamed, so that a flag's position matches the index
// used with widgets.at().
QList<bool> checkedFlags(const RZPDFDocument &document, const QString &name)
{
    QList<bool> flags;
    for (const auto &widget : document.widgetsNamed(name))
        flags.append(buttonOf(widget)->checked());
    return flags;
}

// Reads /AS from the annotation's dictionary, the entry that selects which appearance is shown.
// Checking it beside checked() shows that model and PDF objects agree. A missing entry, or one
// that is not a name, gives an empty string.
QString appearanceState(const std::shared_ptr<RZPDFImprint> &widget)
{
    const auto name = std::dynamic_pointer_cast<QBPDFObjectName>(buttonOf(widget)->button()->annotDict()->object(u"AS"_s));
    return name ? name->stringValue() : QString();
}

// What a click or the space key does: the pressed value, set by name on every widget.
bool press(const std::shared_ptr<RZPDFAnnotationWidgetButton> &button, RZPDFDocument &document)
{
    // No pressed value means that the press changes nothing, as with a push button or a radio
    // button that is already on. The document is then left alone and the result is false. Setting
    // the value through the document rather than the widget is what turns off the other buttons of
    // a group.
    const std::optional<QString> value = button->pressedValue();
    if (value)
        document.setFieldName(*button->fieldName(), *value);
    return value.has_value();
}

// Opens the bytes that a save would write as a second document. The first one stays usable, so a
// test can compare both or go on editing.
std::shared_ptr<RZPDFDocument> reread(RZPDFDocument &document)
{
    return ModelFixtures::opened(document.pdfDocument()->dataRepresentationForUpdatedDocument());
}

// Takes the first widget of the name, so the field must exist. The result is null if it is not a
// choice field.
std::shared_ptr<RZPDFAnnotationWidgetChoice> choiceOf(const RZPDFDocument &document, const QString &name)
{
    return std::dynamic_pointer_cast<RZPDFAnnotationWidgetChoice>(document.widgetsNamed(name).first());
}

// A file that cannot be opened reads as empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Only lines without any character are dropped. An empty value is printed as "value " with its
// trailing space, so that line stays and can be compared.
QStringList lines(const ToolRun &run)
{
    return run.out.split(u'\n', Qt::SkipEmptyParts);
}

class FormButtonsTool : public FolderTest
{
protected:
    // The window's render of the file's first page at 72 dpi, with its objects.
    QImage rendered(const QString &name, const QByteArray &pdf)
    {
        // At 72 dpi one pixel is one point, so field rectangles serve directly as pixel areas once
        // y is turned to count from the top. If no image was written, the result is a null QImage,
        // which callers have to check.
        const QString png = path(name + u".png"_s);
        const ToolRun run = folvexdoc({u"render"_s, file(name + u".pdf"_s, pdf), u"--page"_s, u"1"_s, u"--dpi"_s,
                                       u"72"_s, u"--objects"_s, u"-o"_s, png});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        return QImage(png);
    }
};

// How many pixels of `area` are `wanted`.
int pixelsIn(const QImage &image, const QRect &area, const std::function<bool(QColor)> &wanted)
{
    // QRect's right() and bottom() are the last column and row inside the rectangle, hence the
    // inclusive loops. The area must lie within the image.
    int count = 0;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            count += wanted(image.pixelColor(x, y));
    return count;
}

} // namespace

TEST(ButtonFields, EachButtonKindHasItsClass)
{
    // All three fields are /FT /Btn, and their /Ff flags decide the class: the check box has none,
    // the other two differ in their number.
    const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields(
        {{checkBox(""), "/FT /Btn /T (push) /Ff 65536", "/FT /Btn /T (radio) /Ff 49152 /AP << /N << /On 200 0 R >> >>"}}));
    EXPECT_NE(std::dynamic_pointer_cast<RZPDFAnnotationWidgetButtonCheckbox>(document->widgetsNamed(u"box"_s).first()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<RZPDFAnnotationWidgetButtonRadio>(document->widgetsNamed(u"radio"_s).first()), nullptr);
    const auto push = buttonOf(document->widgetsNamed(u"push"_s).first());
    ASSERT_NE(push, nullptr);
    // A push button holds no value, so pressing it has nothing to set.
    EXPECT_FALSE(press(push, *document));
}

TEST(ButtonFields, PressingARadioButtonChoosesItInTheGroupAndTheSavedFile)
{
    const auto document = ModelFixtures::opened(radioGroup());
    const auto widgets = document->widgetsNamed(u"R"_s);
    ASSERT_EQ(widgets.size(), 3);
    EXPECT_EQ(checkedFlags(*document, u"R"_s), QList<bool>({false, false, false}));

    // Index 1 is the widget with export value B. The widgets fetched before the press are kept and
    // asked again afterwards, so this also covers that existing objects follow the change.
    EXPECT_TRUE(press(buttonOf(widgets.at(1)), *document));
    EXPECT_EQ(checkedFlags(*document, u"R"_s), QList<bool>({false, true, false}));
    // A checked radio button stays on.
    EXPECT_FALSE(press(buttonOf(widgets.at(1)), *document));
    EXPECT_EQ(checkedFlags(*document, u"R"_s), QList<bool>({false, true, false}));

    const auto saved = reread(*document);
    const auto savedWidgets = saved->widgetsNamed(u"R"_s);
    EXPECT_EQ(checkedFlags(*saved, u"R"_s), QList<bool>({false, true, false}));
    // The chosen value belongs to the group, so it is looked up in the parent's dictionary. The
    // widgets themselves differ only in /AS, where the chosen one has its own state name and the
    // others have Off.
    const auto parentValue = std::dynamic_pointer_cast<QBPDFObjectName>(
        buttonOf(savedWidgets.at(1))->button()->parentDictionary()->object(u"V"_s));
    ASSERT_NE(parentValue, nullptr);
    EXPECT_EQ(parentValue->stringValue(), u"B"_s);
    EXPECT_EQ(appearanceState(savedWidgets.at(0)), u"Off"_s);
    EXPECT_EQ(appearanceState(savedWidgets.at(1)), u"B"_s);
    EXPECT_EQ(appearanceState(savedWidgets.at(2)), u"Off"_s);

    EXPECT_TRUE(press(buttonOf(widgets.at(2)), *document));
    EXPECT_EQ(checkedFlags(*document, u"R"_s), QList<bool>({false, false, true}));
    // The first widget is off but still answers C, because a radio button's value is that of its
    // whole group.
    EXPECT_EQ(buttonOf(widgets.at(0))->valueOrNil(), QVariant(u"C"_s));
}

TEST(ButtonFields, ACheckBoxPressedTwiceIsOffAgain)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields({{checkBox("")}}));
    const auto box = buttonOf(document->widgetsNamed(u"box"_s).first());
    EXPECT_TRUE(press(box, *document));
    EXPECT_TRUE(box->checked());
    EXPECT_EQ(box->valueOrNil(), QVariant(u"Yes"_s));
    EXPECT_EQ(appearanceState(box), u"Yes"_s);
    EXPECT_TRUE(press(box, *document));
    EXPECT_FALSE(box->checked());
    // Off counts as no value in the model, while the button read back from the saved file still
    // answers the text Off.
    EXPECT_EQ(box->valueOrNil(), std::nullopt);

    const auto saved = buttonOf(reread(*document)->widgetsNamed(u"box"_s).first());
    EXPECT_EQ(saved->button()->valueTexts(), QStringList({u"Off"_s}));
    EXPECT_EQ(appearanceState(saved), u"Off"_s);
}

TEST(ButtonFields, ValuesByNameDefaultsAndReset)
{
    struct Case
    {
        const char *what;
        QByteArray entries;
        QString setTo;
        bool checkedAfterSet;
        bool checkByDefault;
    };
    // All boxes start from checkBox, whose only on state is Yes. Setting Maybe therefore matches
    // nothing and turns the box off, even though /V was Yes.
    const std::vector<Case> cases{
        {"its export value checks it", "", u"Yes"_s, true, false},
        {"another value leaves it off", "/V /Yes", u"Maybe"_s, false, false},
        {"a name never leaves it on", "/V /Yes /DV /Yes", u"Off"_s, false, true},
        {"the default on", "/DV /Yes", u"Yes"_s, true, true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields({{checkBox(test.entries)}}));
        const auto box = buttonOf(document->widgetsNamed(u"box"_s).first());
        // The flag serves twice: it is what /DV says before any change, and the state expected
        // after the reset. In the third case the box is set to Off and the reset checks it again;
        // in the first it is set to Yes and the reset clears it, as there is no /DV.
        EXPECT_EQ(box->checkByDefault(), test.checkByDefault);
        document->setFieldName(u"box"_s, test.setTo);
        EXPECT_EQ(box->checked(), test.checkedAfterSet);
        document->resetForm();
        EXPECT_EQ(box->checked(), test.checkByDefault);
    }
}

TEST_F(FormButtonsTool, PressChoosesARadioButtonAndKeepsItOn)
{
    const QString pdf = file(u"radio.pdf"_s, radioGroup());
    const QString out = path(u"pressed.pdf"_s);
    // --widget counts from 1, so 2 is the button B, which has index 1 in the model tests.
    const ToolRun run = folvexdoc({u"press"_s, pdf, u"-o"_s, out, u"--field"_s, u"R"_s, u"--widget"_s, u"2"_s});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(lines(run), QStringList({u"checked 1 no"_s, u"checked 2 yes"_s, u"checked 3 no"_s, u"value B"_s}));
    if (have(u"qpdf"_s))
        EXPECT_TRUE(qpdfFindsNoErrors(out));
    // Presses the same button in the file just written, this time by key. Equal output shows both
    // that the choice was saved and that a second press does not clear it.
    const ToolRun again = folvexdoc({u"press"_s, out, u"--field"_s, u"R"_s, u"--widget"_s, u"2"_s, u"--key"_s});
    EXPECT_EQ(lines(again), lines(run));
    // The group has only three widgets, and no field is called "nothing"; both must fail rather
    // than fall back to another widget.
    EXPECT_NE(folvexdoc({u"press"_s, pdf, u"--field"_s, u"R"_s, u"--widget"_s, u"4"_s}).status, 0);
    EXPECT_NE(folvexdoc({u"press"_s, pdf, u"--field"_s, u"nothing"_s}).status, 0);
}

namespace {

// Callers vary only the list's options, given as raw PDF array content. The combo box is fixed:
// its first option has a name but an empty export value, and its stored value matches no option.
QByteArray choiceFields(const QByteArray &listOptions)
{
    return ModelFixtures::pagesWithFields(
        {{"/FT /Ch /T (list) /Ff 2097152 /Opt [" + listOptions + "]",
          "/FT /Ch /T (combo) /Ff 131072 /Opt [[() (Named)] [(x) (Ex)]] /V (elsewhere)"}});
}

} // namespace

TEST(ChoiceFields, ValuesAreJoinedAndSplitAtBars)
{
    EXPECT_EQ(ChoiceValues::join({u"a"_s, u"b"_s}), u"a|b"_s);
    EXPECT_EQ(ChoiceValues::split(u"a|b"_s, true), QStringList({u"a"_s, u"b"_s}));
    // Splitting no text gives no values, not a list with one empty value. The flag decides whether
    // a bar separates at all: with false, "a|b" stays one value.
    EXPECT_EQ(ChoiceValues::split(QString(), true), QStringList());
    EXPECT_EQ(ChoiceValues::split(u"a|b"_s, false), QStringList({u"a|b"_s}));
}

TEST(ChoiceFields, AListBoxStoresSeveralValuesAsAnArrayAndOneAsAString)
{
    const auto document = ModelFixtures::opened(choiceFields("(a) (b) [(c) (Cee)]"));
    const auto list = choiceOf(*document, u"list"_s);
    // The rows are out of order and 7 lies beyond the three options. The value still comes out as
    // a|b: in option order and without the bad row.
    document->setFieldName(u"list"_s, list->valueOfRows({1, 0, 7}));
    EXPECT_EQ(list->valueString(), u"a|b"_s);
    EXPECT_EQ(list->valueOrNil(), QVariant(QStringList({u"a"_s, u"b"_s})));

    const auto saved = choiceOf(*ModelFixtures::opened(document->pdfDocument()->dataRepresentationForUpdatedDocument()),
                                u"list"_s);
    // The saved object is checked by type because valueString would read a|b both from an array of
    // two strings and from one string containing a bar.
    ASSERT_NE(saved->choice()->value(), nullptr);
    EXPECT_EQ(saved->choice()->value()->objectType(), QBPDFObjectTypeArray);
    EXPECT_EQ(saved->valueString(), u"a|b"_s);

    // Option c has a separate name, so the value stays the export value c while the text shown is
    // Cee.
    document->setFieldName(u"list"_s, u"c"_s);
    EXPECT_EQ(list->valueOrNil(), QVariant(u"c"_s));
    EXPECT_EQ(list->shownTexts(), QStringList({u"Cee"_s}));
    // A value that is no option's leaves the list without a selection.
    document->setFieldName(u"list"_s, u"zzz"_s);
    EXPECT_EQ(list->shownTexts(), QStringList());
}

TEST(ChoiceFields, AComboBoxAnswersAnOptionsNameForAnEmptyExportValueAndShowsOtherTextsAsTyped)
{
    const auto document = ModelFixtures::opened(choiceFields("(a)"));
    const auto combo = choiceOf(*document, u"combo"_s);
    // Unlike the list box, a combo box shows a value that matches no option as it is.
    EXPECT_EQ(combo->shownTexts(), QStringList({u"elsewhere"_s}));
    // Row 0 has no export value to answer with, so its name is used. Row 1 has one, so setting x
    // shows the name Ex.
    EXPECT_EQ(combo->valueOfRows({0}), u"Named"_s);
    document->setFieldName(u"combo"_s, u"x"_s);
    EXPECT_EQ(combo->shownTexts(), QStringList({u"Ex"_s}));
}

TEST(ChoiceFields, BadOptionsAreShownAsTextSkippedOrCapped)
{
    // The number 5 is kept as text. The array with only one entry, the dictionary and the name
    // object are skipped, and the options after them are still read.
    const auto odd = ModelFixtures::opened(choiceFields("(a) 5 [(half)] << /K 1 >> [(e) (E)] /N"));
    const auto list = choiceOf(*odd, u"list"_s)->choice();
    QStringList names;
    for (const auto &option : list->options())
        names.append(option.name);
    EXPECT_EQ(names, QStringList({u"a"_s, u"5"_s, u"E"_s}));

    QByteArray many;
    // Ten times as many options as the model keeps. Numbering starts at 0, so o9999, set below, is
    // the last one within the cap of 10000.
    for (int index = 0; index < 100000; ++index)
        many += "(o" + QByteArray::number(index) + ") ";
    const auto document = ModelFixtures::opened(choiceFields(many));
    EXPECT_EQ(choiceOf(*document, u"list"_s)->choice()->numberOfItems(), 10000);
    // The value is changed before saving so that the list itself is edited. If the field were then
    // written from the capped options, o10000 and all later ones would be lost from the file.
    document->setFieldName(u"list"_s, u"o9999"_s);
    // The file keeps every option.
    const QByteArray saved = document->pdfDocument()->dataRepresentationForUpdatedDocument();
    EXPECT_TRUE(saved.contains("(o99999)"));
}

TEST_F(FormButtonsTool, ChooseSelectsRowsOfAListAndTypesIntoACombo)
{
    const QString pdf = file(u"choices.pdf"_s, choiceFields("(a) (b) (c)"));
    const QString out = path(u"chosen.pdf"_s);
    // Rows given to --select count from 0, so 0,1 means a and b. The value is printed joined by a
    // bar, the shown names by a comma.
    const ToolRun run = folvexdoc({u"choose"_s, pdf, u"-o"_s, out, u"--field"_s, u"list"_s, u"--select"_s, u"0,1"_s});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(lines(run), QStringList({u"value a|b"_s, u"shown a, b"_s}));
    if (have(u"qpdf"_s))
        EXPECT_TRUE(qpdfFindsNoErrors(out));
    const auto saved = choiceOf(*ModelFixtures::opened(readFile(out)), u"list"_s)->choice();
    EXPECT_EQ(saved->selection(), QList<qsizetype>({0, 1})) << "/I names the chosen rows";
    // The second command starts from the output of the first, so this file holds both changed
    // fields, and the font comparison below covers the list box and the combo box at once.
    const QString both = path(u"both.pdf"_s);
    const ToolRun typed =
        folvexdoc({u"choose"_s, out, u"-o"_s, both, u"--field"_s, u"combo"_s, u"--type"_s, u"own text"_s});
    EXPECT_EQ(lines(typed), QStringList({u"value own text"_s, u"shown own text"_s}));
    // Both fields' appearances are glyph outlines: no font comes with them.
    if (have(u"pdffonts"_s))
        EXPECT_EQ(runProgram(u"pdffonts"_s, {both}).out, runProgram(u"pdffonts"_s, {pdf}).out);
    // Without rows to select or text to type there is nothing to choose, and the command fails.
    EXPECT_NE(folvexdoc({u"choose"_s, pdf, u"--field"_s, u"list"_s}).status, 0);
}

// A combo box that takes its own text, whose keystroke script refuses the option y and turns
// the option named Ex into "X!", and a list box whose validate script refuses b.
TEST_F(FormButtonsTool, ChoosingRunsTheFieldsKeystrokeAndValidateScripts)
{
    // The doubled backslashes leave \( and \) in the PDF string, which the script sees as plain
    // parentheses. Both conditions test willCommit, so the script acts while a choice is being
    // made and lets the committing event pass unchanged.
    const QString pdf = file(
        u"scripted.pdf"_s,
        ModelFixtures::pagesWithFields(
            {{"/FT /Ch /T (ed) /Ff 393216 /Opt [[(x) (Ex)] [(y) (Why)]] /AA << /K << /S /JavaScript /JS "
              "(if \\(!event.willCommit && event.changeEx == 'y'\\) event.rc = false; "
              "if \\(!event.willCommit && event.change == 'Ex'\\) event.change = 'X!';) >> >>",
              "/FT /Ch /T (list) /Opt [(a) (b)] /AA << /V << /S /JavaScript /JS (event.rc = event.value != 'b';) >> >>"}}));
    // No output file is given, so each call starts again from the untouched fields and the order
    // of the checks does not matter.
    const auto choose = [&](const QString &field, const QStringList &how) {
        return lines(folvexdoc(QStringList{u"choose"_s, pdf, u"--field"_s, field} + how));
    };
    // In the event, changeEx holds the export value and change the option's name. Row 0 arrives as
    // Ex and is turned into X!, then a second Keystroke event commits it, and X! becomes the value
    // although no option has it.
    EXPECT_EQ(choose(u"ed"_s, {u"--select"_s, u"0"_s}),
              QStringList({u"event Keystroke true X!"_s, u"event Keystroke true"_s, u"value X!"_s, u"shown X!"_s}));
    // The refusal ends the choice: no committing event follows, and the field keeps its empty
    // value.
    EXPECT_EQ(choose(u"ed"_s, {u"--select"_s, u"1"_s}),
              QStringList({u"event Keystroke false Why"_s, u"value "_s, u"shown "_s}));
    EXPECT_EQ(choose(u"ed"_s, {u"--type"_s, u"mine"_s, u"--commit"_s}),
              QStringList({u"event Keystroke true mine"_s, u"event Keystroke true"_s, u"value mine"_s, u"shown mine"_s}));
    // The list has only a validate script, so a single event is printed. Refusing b leaves the
    // value empty, while a passes.
    EXPECT_EQ(choose(u"list"_s, {u"--select"_s, u"1"_s}), QStringList({u"event Validate false"_s, u"value "_s, u"shown "_s}));
    EXPECT_EQ(choose(u"list"_s, {u"--select"_s, u"0"_s}), QStringList({u"event Validate true"_s, u"value a"_s, u"shown a"_s}));
}

// Combo boxes, list boxes and push buttons stored without an appearance are drawn from the
// field on screen (a combo box with its value and arrow, a list box with its frame, a push
// button with its caption), and the file stays as it was.
TEST_F(FormButtonsTool, FieldsWithoutAnAppearanceAreDrawnFromTheFieldAndLeftUnchanged)
{
    const QByteArray pdf = ModelFixtures::pagesWithFields({{
        "/FT /Ch /T (combo) /Ff 131072 /Opt [(Red) (Green)] /V (Green)",
        "/FT /Ch /T (list) /Opt [(Apple) (Pear)]",
        "/FT /Ch /T (chosen) /Opt [(Apple) (Pear)] /V (Pear) /MK << /BC [1 0 0] >>",
        "/FT /Btn /T (push) /Ff 65536 /MK << /CA (Send) >>",
    }});
    const auto document = ModelFixtures::opened(pdf);
    for (const QString name : {u"combo"_s, u"list"_s, u"chosen"_s, u"push"_s}) {
        const auto field = document->widgetsNamed(name).first();
        // Taking the snapshot is what makes the drawing. The checks that follow come after it on
        // purpose: they show that drawing added neither an /AP entry nor an edit to the document.
        EXPECT_FALSE(field->snapshot()->drawing.steps.isEmpty()) << name.toStdString();
        EXPECT_FALSE(std::dynamic_pointer_cast<QBPDFAnnotation>(field->pdfImprint())->annotDict()->object(u"AP"_s))
            << name.toStdString();
    }
    EXPECT_FALSE(document->isDocumentEdited());
    // Choice fields are drawn as paths, with no PDF made for each.
    for (const QString name : {u"combo"_s, u"list"_s, u"chosen"_s}) {
        // The push button is left out here, as only the choice fields are held to drawing without
        // a PDF.
        const auto &steps = document->widgetsNamed(name).first()->snapshot()->drawing.steps;
        EXPECT_TRUE(std::none_of(steps.cbegin(), steps.cend(), [](const auto &step) { return step.pdf != nullptr; }))
            << name.toStdString();
    }

    // The window's render: every field's box has ink in it (the fields are 80 × 20 at y 10, 90 apart).
    const QImage image = rendered(u"fields"_s, pdf);
    ASSERT_FALSE(image.isNull());
    for (int field = 0; field < 4; ++field) {
        // The fields span y 10 to 30 from the page's lower edge, while image rows count from the
        // top, so a box starts at height - 30. Of its 1600 pixels more than 40 must be darker than
        // near white, which an empty box would not reach.
        const QRect box(10 + 90 * field, image.height() - 30, 80, 20);
        EXPECT_GT(pixelsIn(image, box, [](QColor pixel) { return qGray(pixel.rgb()) < 230; }), 40) << "field " << field;
    }
}

TEST_F(FormButtonsTool, AListBoxWithoutAnAppearanceShowsItsRowsWithTheChosenOnesMarked)
{
    // One multiple-selection list, 80 × 70 at (10, 10): four rows of 15 points fit.
    QByteArray pdf = ModelFixtures::pagesWithFields({{"/FT /Ch /T (list) /Ff 2097152 /Opt [(a) (b) (c) (d) (e)] /V [(a) (c)]"}});
    // The new rectangle has the same length as the old one, so the byte offsets in the file's
    // cross-reference table still hold.
    pdf.replace("/Rect [10 10 90 30]", "/Rect [10 10 90 80]");
    const QImage image = rendered(u"list"_s, pdf);
    ASSERT_FALSE(image.isNull());
    // Rows of 15 points from the field's top (y 80 in the page), inset by 2 points.
    const auto rowTop = [&](int row) { return image.height() - 80 + 2 + 15 * row; };
    // The area stays 2 pixels clear of the row's top and bottom, so a marked neighbour does not
    // count. The marking is recognised by blue exceeding red by more than 30, which black text and
    // white ground do not do, and more than 100 of the 792 pixels must show it.
    const auto marked = [&](int row) {
        return pixelsIn(image, QRect(14, rowTop(row) + 2, 72, 11),
                        [](QColor pixel) { return pixel.blue() > pixel.red() + 30; })
            > 100;
    };
    // The stored value names a and c, so rows 0 and 2 are marked and the rows beside them are not.
    // This also shows that several values are read from an array.
    EXPECT_TRUE(marked(0));
    EXPECT_FALSE(marked(1));
    EXPECT_TRUE(marked(2));
    EXPECT_FALSE(marked(3));
    // Every seen row has its name drawn: ink beyond the marking.
    for (int row = 0; row < 4; ++row)
        EXPECT_GT(pixelsIn(image, QRect(12, rowTop(row), 28, 15), [](QColor pixel) { return qGray(pixel.rgb()) < 100; }), 5)
            << "row " << row;
}
