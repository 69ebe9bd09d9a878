// The form controls' view of selected fields: which controls are usable, mixed values, and
// changes that reach every selected field in the saved file.
#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"

#include "model/commands/FieldProperties.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "platform/UserDefaults.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButton.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetChoice.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetText.h>
#include <QBPDFKit/document/QBPDFDocument.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using State = FieldProperties::State;

namespace {

// One page of fields: a required text field, a plain one, a combo box, a combo box that takes
// its own text, a list box, a check box (diamond), a radio button (circle), a push button
// and a signature field.
std::shared_ptr<RZPDFDocument> form()
{
    // The order of the fields is also their order on the page, but the tests pick them by name.
    // The flags add up from single bits: 393216 is 131072 for a combo box plus 262144 for text of
    // its own. Differences between the fields, such as the two default values and the single
    // length limit, are there to produce mixed states.
    return ModelFixtures::opened(ModelFixtures::pagesWithFields({{
        ModelFixtures::textField("t1", "/Ff 2 /DV (a)"),
        ModelFixtures::textField("t2", "/DV (b) /MaxLen 5"),
        "/FT /Ch /T (c1) /Ff 131072 /Opt [(x) (y)]",
        "/FT /Ch /T (c2) /Ff 393216",
        "/FT /Ch /T (l1)",
        "/FT /Btn /T (box) /AS /Off /MK << /CA (u) >> /AP << /N << /Yes 30 0 R /Off 30 0 R >> >>",
        "/FT /Btn /T (radio) /Ff 49152 /AS /Off /MK << /CA (l) >> /AP << /N << /A 30 0 R /Off 30 0 R >> >>",
        "/FT /Btn /T (push) /Ff 65536",
        "/FT /Sig /T (sig)",
    }}));
}

// Takes the first widget of each name, in the order given. A name the document lacks puts a null
// pointer in the list, because value(0) of an empty list is a default value. The imprints are
// shared with the document, so changes made through them show up in later picks.
QList<std::shared_ptr<RZPDFImprint>> pick(const RZPDFDocument &document, const QStringList &names)
{
    QList<std::shared_ptr<RZPDFImprint>> picked;
    for (const QString &name : names)
        picked.append(document.widgetsNamed(name).value(0));
    return picked;
}

} // namespace

TEST(FieldProperties, ControlsAreUsableOnlyWhenEverySelectedFieldHasTheProperty)
{
    const auto document = form();
    // Each row is a selection with the controls it should give. The multiline control has a title
    // that depends on the kind of field: Custom Text for combo boxes, Select Multiple for a list
    // box, and the disabled Multi-line when the kinds differ. The choice table is bound for one
    // choice field, merely shown for several and hidden once another kind is selected.
    const struct {
        QStringList fields;
        State required, multiline, sizeToFit, checkByDefault;
        QString multilineTitle;
        FieldProperties::Choices choices;
        bool styles, defaultUsable;
    } cases[] = {
        // The form's default appearance has size 0: both fit their text.
        {{u"t1"_s, u"t2"_s}, State::mixed, State::off, State::on, State::disabled, u"Multi-line"_s,
         FieldProperties::Choices::hidden, false, true},
        {{u"t1"_s, u"c1"_s}, State::mixed, State::disabled, State::disabled, State::disabled, u"Multi-line"_s,
         FieldProperties::Choices::hidden, false, false},
        {{u"c1"_s, u"c2"_s}, State::off, State::mixed, State::disabled, State::disabled, u"Custom Text"_s,
         FieldProperties::Choices::shown, false, false},
        {{u"l1"_s}, State::off, State::off, State::disabled, State::disabled, u"Select Multiple"_s,
         FieldProperties::Choices::bound, false, false},
        {{u"c1"_s, u"l1"_s}, State::off, State::disabled, State::disabled, State::disabled, u"Multi-line"_s,
         FieldProperties::Choices::shown, false, false},
        {{u"box"_s, u"push"_s}, State::off, State::disabled, State::disabled, State::off, u"Multi-line"_s,
         FieldProperties::Choices::hidden, true, true},
        {{u"sig"_s}, State::disabled, State::disabled, State::disabled, State::disabled, u"Multi-line"_s,
         FieldProperties::Choices::hidden, false, false},
    };
    for (const auto &c : cases) {
        // Names the selected fields in each failure message, since the rows run through the same
        // checks.
        SCOPED_TRACE(c.fields.join(u',').toStdString());
        const FieldProperties::Controls controls = FieldProperties(pick(*document, c.fields)).controls();
        EXPECT_EQ(controls.required.state, c.required);
        EXPECT_EQ(controls.multiline.state, c.multiline);
        EXPECT_EQ(controls.multiline.title, c.multilineTitle);
        EXPECT_EQ(controls.sizeToFit.state, c.sizeToFit);
        EXPECT_EQ(controls.checkByDefault.state, c.checkByDefault);
        EXPECT_EQ(controls.choices, c.choices);
        EXPECT_EQ(controls.styles.shown, c.styles);
        EXPECT_EQ(controls.defaultValue.enabled, c.defaultUsable);
        // The tooltip is usable in each row, even for the signature field, which has the other
        // states disabled.
        EXPECT_TRUE(controls.tooltip.enabled);
    }
    const auto texts = FieldProperties(pick(*document, {u"t1"_s, u"t2"_s})).controls();
    // The defaults are (a) and (b), so the control reports a mixture and shows no text instead of
    // one field's value.
    EXPECT_TRUE(texts.defaultValue.mixed);
    EXPECT_TRUE(texts.defaultValue.text.isEmpty());
    // Just t2 has a limit, its /MaxLen of 5, so the two fields disagree.
    EXPECT_EQ(texts.hasCharacterLimit.state, State::mixed);
    EXPECT_TRUE(FieldProperties(pick(*document, {u"l1"_s})).controls().choiceItems.isEmpty());
    // An option written as a single string leaves the second part of the pair empty.
    EXPECT_EQ(FieldProperties(pick(*document, {u"c1"_s})).controls().choiceItems,
              QList<qbpdf::ChoiceOption>({{u"x"_s, {}}, {u"y"_s, {}}}));
    EXPECT_EQ(FieldProperties(pick(*document, {u"box"_s, u"radio"_s})).controls().styles.style, std::nullopt)
        << "a diamond and a circle are mixed";
}

TEST(FieldProperties, ChangesReachEverySelectedFieldInTheSavedFile)
{
    const auto document = form();
    QTemporaryDir folder;
    // The settings go to a file in the temporary folder, so setting a style here leaves the user's
    // own defaults alone.
    UserDefaults defaults(folder.filePath(u"defaults.ini"_s));
    // The signature field is selected along with the text fields on purpose: it has no required or
    // size to fit control, yet the tooltip has to reach it.
    FieldProperties texts(pick(*document, {u"t1"_s, u"t2"_s, u"sig"_s}));
    texts.setRequired(true);
    texts.setSizeToFit(true);
    // A second object over the same fields sees the changes at once, before anything is saved.
    const auto live = FieldProperties(pick(*document, {u"t1"_s, u"t2"_s})).controls();
    EXPECT_EQ(live.scroll.state, State::off) << "size to fit turns scrolling off";
    EXPECT_EQ(live.sizeToFit.state, State::on);
    // A refused limit returns false. Both -1 and 65536 are out of range, while 0 is accepted and
    // means no limit: the saved fields report it as off even though t2 started with 5.
    EXPECT_FALSE(texts.setCharacterLimit(-1));
    EXPECT_FALSE(texts.setCharacterLimit(65536));
    EXPECT_TRUE(texts.setCharacterLimit(0));
    texts.setDefaultValue(u"same"_s);
    texts.setTooltip(u"tip"_s);
    FieldProperties buttons(pick(*document, {u"box"_s, u"push"_s}));
    // Style 6 is refused and style 3 accepted. The accepted number is also stored in the defaults
    // under CheckboxStyle.
    EXPECT_FALSE(buttons.setStyle(6, defaults));
    EXPECT_TRUE(buttons.setStyle(3, defaults));
    EXPECT_EQ(defaults.integerForKey(u"CheckboxStyle"_s), 3);
    buttons.setCheckByDefault(true);

    // Opens the written bytes as a new document, so the checks from here on read the file and not
    // the objects that were changed.
    const auto saved = ModelFixtures::opened(document->pdfDocument()->dataRepresentationForUpdatedDocument());
    const auto again = FieldProperties(pick(*saved, {u"t1"_s, u"t2"_s})).controls();
    EXPECT_EQ(again.required.state, State::on);
    EXPECT_EQ(again.scroll.state, State::off) << "size to fit turns scrolling off";
    EXPECT_EQ(again.hasCharacterLimit.state, State::off);
    EXPECT_EQ(again.defaultValue.text, u"same"_s);
    EXPECT_EQ(again.tooltip.text, u"tip"_s);
    EXPECT_EQ(FieldProperties(pick(*saved, {u"sig"_s})).controls().tooltip.text, u"tip"_s);
    const auto styled = FieldProperties(pick(*saved, {u"box"_s, u"push"_s})).controls();
    // A single value instead of nullopt means that the check box and the push button both have the
    // new style.
    EXPECT_EQ(styled.styles.style, 3);
    EXPECT_EQ(FieldProperties(pick(*saved, {u"box"_s})).controls().checkByDefault.state, State::on);
}

TEST(FieldProperties, SizeToFitSwitchesOffOnAFieldWhoseAppearanceSaysSize0)
{
    const auto document = form();
    FieldProperties field(pick(*document, {u"t1"_s}));
    ASSERT_EQ(field.controls().sizeToFit.state, State::on) << "the form's /DA has size 0";
    // Clearing the state is not enough, because the size 0 of the form's default appearance would
    // still mean fit. The field needs a size of its own, and the check of the saved widget below
    // expects 12.
    field.setSizeToFit(false);
    EXPECT_EQ(field.controls().sizeToFit.state, State::off);
    const auto saved = ModelFixtures::opened(document->pdfDocument()->dataRepresentationForUpdatedDocument());
    EXPECT_EQ(FieldProperties(pick(*saved, {u"t1"_s})).controls().sizeToFit.state, State::off);
    // The cast gives null if the widget is of another class, and the assertion after it stops the
    // test before it is used.
    const auto widget = std::dynamic_pointer_cast<QBPDFAnnotationWidgetText>(saved->widgetsNamed(u"t1"_s).value(0)->pdfImprint());
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->getFontNameAndSizeAndColor().fontSize, 12);
    EXPECT_EQ(FieldProperties(pick(*saved, {u"t2"_s})).controls().sizeToFit.state, State::on) << "the other field still fits";
}

TEST(FieldProperties, ChoiceItemsAreAddedEditedAndRemovedOnlyForOneChoiceField)
{
    // The list starts with the options a, b and c, where c has the separate value cx. The options
    // b and cx are chosen, at indexes 1 and 2, so the test can remove one chosen option and rename
    // the other.
    const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields(
        {{"/FT /Ch /T (l1) /Ff 2097152 /Opt [(a) (b) [(cx) (c)]] /V [(b) (cx)] /I [1 2]", "/FT /Ch /T (l2)"}}));
    EXPECT_FALSE(FieldProperties(pick(*document, {u"l1"_s, u"l2"_s})).addChoice({u"x"_s, {}}))
        << "several choice fields leave the table unusable";
    FieldProperties list(pick(*document, {u"l1"_s}));
    // The new option goes to the end, at index 3. Index 4 is therefore just past the list, and
    // removing it has to fail.
    EXPECT_TRUE(list.addChoice({u"Dee"_s, u"d"_s}));
    EXPECT_FALSE(list.removeChoice(4));
    EXPECT_FALSE(list.setChoice(-1, {u"z"_s, {}}));
    // Removing a chosen option takes it out of the value; renaming one keeps it chosen.
    EXPECT_TRUE(list.removeChoice(1));
    // Removing b moved c from index 2 to 1, so this call renames the option that is still chosen.
    // Its value cx becomes c2.
    EXPECT_TRUE(list.setChoice(1, {u"See"_s, u"c2"_s}));
    EXPECT_EQ(list.controls().choiceItems,
              QList<qbpdf::ChoiceOption>({{u"a"_s, {}}, {u"See"_s, u"c2"_s}, {u"Dee"_s, u"d"_s}}));

    const auto saved = ModelFixtures::opened(document->pdfDocument()->dataRepresentationForUpdatedDocument());
    const auto field = std::static_pointer_cast<QBPDFAnnotationWidgetChoice>(saved->widgetsNamed(u"l1"_s).value(0)->pdfImprint());
    EXPECT_EQ(field->options(), QList<qbpdf::ChoiceOption>({{u"a"_s, {}}, {u"See"_s, u"c2"_s}, {u"Dee"_s, u"d"_s}}));
    // The value and the index have to agree: b is gone from both, and the renamed option is
    // recorded as c2 at index 1.
    EXPECT_EQ(field->valueTexts(), QStringList({u"c2"_s}));
    EXPECT_EQ(field->selection(), QList<qsizetype>({1}));
}

TEST(FieldProperties, FolvexdocShowsAndSetsTheControls)
{
    QTemporaryDir folder;
    const QString file = ModelFixtures::writeFile(
        folder, u"form.pdf"_s,
        ModelFixtures::pagesWithFields({{ModelFixtures::textField("a", "/Ff 2"), ModelFixtures::textField("b")}}));
    const QString out = folder.filePath(u"out.pdf"_s);
    const ToolRun shown = folvexdoc({u"field-props"_s, file, u"--page"_s, u"1"_s, u"--select"_s, u"1,2"_s});
    ASSERT_EQ(shown.status, 0) << shown.err.toStdString();
    // The states come out in a fixed order, one control per line, with the multiline title after
    // its state.
    EXPECT_TRUE(shown.out.startsWith(u"required mixed\ncheck-default disabled\nmultiline off Multi-line\n"_s))
        << shown.out.toStdString();
    const ToolRun set = folvexdoc({u"field-props"_s, file, u"-o"_s, out, u"--page"_s, u"1"_s, u"--select"_s, u"1,2"_s,
                                   u"required"_s, u"on"_s, u"limit"_s, u"-3"_s});
    ASSERT_EQ(set.status, 0) << set.err.toStdString();
    // A refused setting is reported ahead of the states and does not fail the run: the status
    // stays 0, and required is still switched on.
    EXPECT_TRUE(set.out.startsWith(u"refused limit -3\nrequired on\n"_s)) << set.out.toStdString();
    const QString chosen = folder.filePath(u"chosen.pdf"_s);
    const QString list = ModelFixtures::writeFile(
        folder, u"list.pdf"_s, ModelFixtures::pagesWithFields({{"/FT /Ch /T (l1) /Opt [(a)]"}}));
    const ToolRun items = folvexdoc({u"field-props"_s, list, u"-o"_s, chosen, u"--page"_s, u"1"_s, u"--select"_s,
                                     u"1"_s, u"add-choice"_s, u"Bee=b"_s, u"remove-choice"_s, u"0"_s,
                                     u"remove-choice"_s, u"5"_s});
    ASSERT_EQ(items.status, 0) << items.err.toStdString();
    // The changes apply in the order given. Adding Bee=b gives two options, removing index 0 drops
    // (a), and index 5 is refused because a single option is left.
    EXPECT_TRUE(items.out.startsWith(u"refused remove-choice 5\n"_s)) << items.out.toStdString();
    // A choice is printed as its label, an equals sign and its value. The table is bound because
    // one list box is selected.
    EXPECT_TRUE(items.out.endsWith(u"choices shown bound\nchoice Bee=b\nstyles hidden\n"_s)) << items.out.toStdString();
    // The skip leaves the test at once, so the checks that can do without qpdf have to stand above
    // it.
    if (!have(u"qpdf"_s))
        GTEST_SKIP() << "qpdf reads the saved flags";
    EXPECT_TRUE(qpdfFindsNoErrors(chosen));
    const QString json = runProgram(u"qpdf"_s, {u"--json"_s, u"--json-key=acroform"_s, out}).out;
    // The flag has to be found twice: the first field had it from the start, and the second got it
    // from the run that switched required on.
    EXPECT_EQ(json.count(u"\"fieldflags\": 2"_s), 2) << json.toStdString();
}
