/*
 * Checks form-field widgets from parsing to drawing: which class a field type selects, what is
 * inherited from parent fields, how values are written back and what the generated appearance
 * streams contain. Most tests call widgetOf(), which places the widget as object 20 of a small
 * document and casts the result to the class under test; others create new widgets on an empty
 * page. Results are read as written PDF text, because the exact form of an entry matters to other
 * readers. A few button tests also render the drawing and look at pixels, and end early when the
 * renderer is missing.
 */
#include "support/AnnotatedPdf.h"
#include "support/RenderedPage.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButtonSubmit.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetChoice.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetSignature.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetText.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QStandardItemModel>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

std::shared_ptr<QBPDFAnnotationWidget> firstWidget(const std::shared_ptr<QBPDFDocument> &document)
{
    const auto annotations = document->pages().first()->annotationImprints();
    // The cast yields null for an annotation that is not a widget, so callers see the same result
    // for a missing annotation and for one of another kind.
    return annotations.isEmpty() ? nullptr : std::dynamic_pointer_cast<QBPDFAnnotationWidget>(annotations.first());
}

// The given text is stored as object 20, replacing an entry with that number in the extra objects.
// The document is a temporary here, so the returned widget is the only thing the caller holds.
std::shared_ptr<QBPDFAnnotationWidget> widgetOf(const QByteArray &widget, const std::map<quint32, QByteArray> &objects = {})
{
    std::map<quint32, QByteArray> all = objects;
    all[20] = widget;
    return firstWidget(annotatedDocument("[20 0 R]", all));
}

QByteArray streamData(const QBPDFObjectPtr &stream)
{
    // Null, an unresolved reference and an object that is no stream all end as empty bytes. A
    // check that some text is not contained therefore also passes when the stream is missing.
    const auto resolved = stream ? stream->resolvedObject() : nullptr;
    return resolved && resolved->asStream() ? resolved->asStream()->decodedData()->data() : QByteArray();
}

QByteArray writtenEntry(const QBPDFDictionaryMap &map, const QString &key)
{
    const QBPDFObjectPtr value = map.value(key);
    // The marker tells a missing key from an empty string, which is written as "()".
    return value ? value->directObject() : QByteArray("(none)");
}

int countTokens(const QByteArray &content, const QByteArray &token)
{
    int count = 0;
    // Splitting on single spaces means a token next to a line break is not counted, so this suits
    // content whose operators are separated by spaces only.
    for (const QByteArray &part : content.split(' '))
        count += part == token;
    return count;
}

} // namespace

TEST(QBPDFAnnotationWidget, ClassFollowsTheFieldTypeInheritedThroughTheWholeParentChain)
{
    const struct {
        QByteArray type;
        QBPDFWidgetType expected;
    } cases[] = {{"/Tx", QBPDFWidgetTypeText}, {"/Btn", QBPDFWidgetTypeButton}, {"/Ch", QBPDFWidgetTypeChoice},
                 {"/Sig", QBPDFWidgetTypeSignature}};
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.type.constData());
        // The type sits two levels above the widget, so looking only at the direct parent would
        // miss it. The name is joined from the root down: "a" from object 22, then "b" from object
        // 21.
        const auto widget = widgetOf("<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /Parent 21 0 R >>",
                                     {{21, "<< /T (b) /Parent 22 0 R /Kids [20 0 R] >>"},
                                      {22, "<< /FT " + entry.type + " /T (a) /Kids [21 0 R] >>"}});
        ASSERT_TRUE(widget);
        EXPECT_EQ(widget->widgetType(), entry.expected);
        EXPECT_EQ(widget->fieldName(), u"a.b"_s);
    }
    // An unknown field type produces no widget object, although the annotation's subtype is
    // /Widget.
    EXPECT_FALSE(widgetOf("<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /FT /Xy >>"));
}

TEST(QBPDFAnnotationWidget, NameComesFromTheTChainAndTMStaysTM)
{
    // The middle field has no "T" and is skipped, without leaving an empty part between the dots.
    const auto widget = widgetOf("<< /Subtype /Widget /FT /Tx /T (c) /TM (export) /Parent 21 0 R >>",
                                 {{21, "<< /Parent 22 0 R >>"}, {22, "<< /T (form) >>"}});
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->fieldName(), u"form.c"_s);
    // Storing keeps the partial name "c" in "T"; writing the joined name there would repeat the
    // parents' part at the next reading.
    widget->storeField();
    EXPECT_EQ(written(widget->annotDict()->object(u"TM"_s)), u"(export)"_s);
    EXPECT_EQ(written(widget->annotDict()->object(u"T"_s)), u"(c)"_s);
}

TEST(QBPDFAnnotationWidget, ParentLoopsEnd)
{
    // Objects 21 and 22 are each other's parent. The walk must stop at the first repeat, yet still
    // find the type in object 22 and use each name once.
    const auto widget = widgetOf("<< /Subtype /Widget /Parent 21 0 R >>",
                                 {{21, "<< /T (x) /Parent 22 0 R >>"}, {22, "<< /T (y) /FT /Tx /Parent 21 0 R >>"}});
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->fieldName(), u"y.x"_s);
}

TEST(QBPDFAnnotationWidget, ValueFlagsAndMakeField)
{
    // 49154 is 32768 + 16384 + 2: the radio, no-toggle-to-off and required bits of the PDF field
    // flags.
    const auto widget = widgetOf("<< /Subtype /Widget /FT /Btn /T (box) /Ff 49154 /TU (Tip) >>");
    ASSERT_TRUE(widget);
    EXPECT_TRUE(widget->required());
    EXPECT_TRUE(widget->radioButton());
    // Setting a bit that is already on changes nothing, and clearing the required bit takes off
    // exactly 2, giving 49152.
    widget->setRadioButton(true);
    EXPECT_EQ(widget->fieldFlags(), 49154u);
    widget->setRequired(false);
    EXPECT_EQ(widget->fieldFlags(), 49152u);
    const QBPDFDictionaryMap field = widget->makeField();
    // A button without a value is written with /Off, whereas the text field further down gets no
    // "V" at all.
    EXPECT_EQ(writtenEntry(field, u"V"_s), "/Off");
    EXPECT_EQ(writtenEntry(field, u"FT"_s), "/Btn");
    EXPECT_EQ(writtenEntry(field, u"TU"_s), "(Tip)");
    const auto text = widgetOf("<< /Subtype /Widget /FT /Tx /T (t) /MaxLen 5 >>");
    EXPECT_EQ(writtenEntry(text->makeField(), u"V"_s), "(none)");
    EXPECT_EQ(writtenEntry(text->makeField(), u"MaxLen"_s), "5");
}

TEST(QBPDFAnnotationWidgetButtonSubmit, ChosenByActionAndFlagsSetTwiceStayTheSame)
{
    const QByteArray submit = "<< /S /SubmitForm /F << /FS /URL /F (https://example.org/) >> /Flags 8 >>";
    // The same action is placed under "U" and then under "D" of the additional actions. The class
    // must be recognised from both, and the trigger decides the answer of submitOnMouseDown().
    for (const QByteArray trigger : {"U", "D"}) {
        const auto widget = std::dynamic_pointer_cast<QBPDFAnnotationWidgetButtonSubmit>(
            widgetOf("<< /Subtype /Widget /FT /Btn /T (s) /Ff 65536 /AA << /" + trigger + " " + submit + " >> >>"));
        ASSERT_TRUE(widget);
        EXPECT_EQ(widget->submitOnMouseDown(), trigger == "D");
        EXPECT_EQ(widget->submitURLString(), u"https://example.org/"_s);
        EXPECT_EQ(widget->flags(), 8);
        widget->setSubmitURLString(u"https://example.org/a"_s, 3);
        // 40 is 8 | 32: the flag from the file is kept and one bit is joined to it. The repeated
        // call must give 40 again, whereas adding 32 each time would give 72.
        EXPECT_EQ(widget->flags(), 40);
        widget->setSubmitURLString(u"https://example.org/a"_s, 3);
        EXPECT_EQ(widget->flags(), 40);
        // The number passed with the address is kept apart from the action's own flags, in an
        // entry of the widget dictionary.
        EXPECT_EQ(widget->FolvexFlags(), 3u);
        EXPECT_EQ(widget->annotDict()->integerFor(u"FolvexFlags"_s), 3);
    }
    // This action is no form submission, so the button gets another class even though it has an
    // action.
    const auto plain = widgetOf("<< /Subtype /Widget /FT /Btn /T (p) /A << /S /Named /N /NextPage >> >>");
    EXPECT_FALSE(std::dynamic_pointer_cast<QBPDFAnnotationWidgetButtonSubmit>(plain));
}

TEST(QBPDFAnnotationWidgetButton, CheckGlyphClosesEveryStateItSaves)
{
    // The loop includes Star, the last style tested. Content with more q than Q would leave saved
    // graphics states open for whatever is drawn after it.
    for (quint8 style = 0; style <= QBPDFAnnotationWidgetButton::Star; ++style) {
        const QByteArray on = QBPDFAnnotationWidgetButton::checkboxAppearanceData(QSizeF(20, 10), true, std::nullopt,
                                                                                   std::nullopt, std::nullopt, style, true);
        EXPECT_EQ(countTokens(on, "q"), countTokens(on, "Q")) << on.constData();
    }
}

TEST(QBPDFAnnotationWidgetButton, CheckboxStreamLayout)
{
    const QByteArray on = QBPDFAnnotationWidgetButton::checkboxAppearanceData(
        QSizeF(20, 10), true, QBPDFColor::blackColor(), QBPDFColor::colorWithRed(1, 1, 1), QBPDFColor::blackColor(), 0,
        true);
    // The glyph is designed for a unit square. For 20 by 10 the scale is the shorter side, 10, and
    // the offset (20 - 10) / 2 = 5 centres it horizontally. The filled background is inset by the
    // same amount on both sides, as 0.064 + 0.872 + 0.064 = 1.
    EXPECT_TRUE(on.startsWith("10.00 0 0 10.00 5.00 0.00 cm 1.00 1.00 1.00 rg 0.064 0.064 0.872 0.872 re f 0.00 0.00 "
                              "0.00 rg 0.00 0.00 0.00 RG " + QBPDFAnnotationWidgetButtonCheckboxCheck))
        << on.constData();
    // The frame comes last, after its colour has been set with the fill operator, so it lies over
    // the background and the glyph.
    EXPECT_TRUE(on.endsWith("0.00 0.00 0.00 rg " + QBPDFAnnotationWidgetButtonSquareBox));
}

TEST(QBPDFAnnotationWidgetButton, EachStyleShowsItsGlyphOnlyWhenOn)
{
    const auto document = annotatedDocument({});
    const auto page = document->pages().first();
    // The order must match the style numbers, because a style is used directly as an index into
    // this array.
    const QByteArray glyphs[] = {QBPDFAnnotationWidgetButtonCheckboxCheck, QBPDFAnnotationWidgetButtonCheckboxCircle,
                                 QBPDFAnnotationWidgetButtonCheckboxCross, QBPDFAnnotationWidgetButtonCheckboxDiamond,
                                 QBPDFAnnotationWidgetButtonCheckboxSquare, QBPDFAnnotationWidgetButtonCheckboxStar};
    for (const bool radio : {false, true}) {
        for (quint8 style = 0; style <= QBPDFAnnotationWidgetButton::Star; ++style) {
            SCOPED_TRACE(u"radio %1 style %2"_s.arg(radio).arg(style).toStdString());
            const QRectF frame(10, 10, 20, 20);
            const auto button = radio ? QBPDFAnnotationWidgetButton::initRadio(u"r"_s, frame, u"Yes"_s, page, style)
                                      : QBPDFAnnotationWidgetButton::initCheckbox(u"c"_s, frame, u"Yes"_s, page, true, style);
            const auto states = button->annotDict()->dictionaryFor(u"AP"_s)->dictionaryFor(u"N"_s);
            ASSERT_TRUE(states);
            EXPECT_EQ(states->dictionaryValue().keys(), (QStringList{u"Off"_s, u"Yes"_s}));
            // Style 1 on a radio button has a drawing of its own; the remaining styles share their
            // glyphs with the check box.
            const QByteArray glyph = radio && style == 1 ? QBPDFAnnotationWidgetButtonRadioCheck : glyphs[style];
            EXPECT_TRUE(streamData(states->object(u"Yes"_s)).contains(glyph));
            // The off stream must lack the glyph, or an unchecked button would look checked.
            EXPECT_FALSE(streamData(states->object(u"Off"_s)).contains(glyph));
            EXPECT_EQ(written(button->annotDict()->object(u"AS"_s)), u"/Off"_s);
            // Selecting a state moves "AS" and the field value together. If only one changed, the
            // visible state and the stored value would disagree.
            button->selectState(u"Yes"_s);
            EXPECT_EQ(written(button->annotDict()->object(u"AS"_s)), u"/Yes"_s);
            EXPECT_EQ(written(button->value()), u"/Yes"_s);
        }
    }
}

TEST(QBPDFAnnotationWidgetButton, ReadsTheExportValueAndToggles)
{
    // Both states share one empty stream, since only their names matter here: the export value is
    // the state that is not /Off.
    const auto button = std::dynamic_pointer_cast<QBPDFAnnotationWidgetButton>(
        widgetOf("<< /Subtype /Widget /FT /Btn /T (b) /AS /Off /AP << /N << /Off 21 0 R /Yes 21 0 R >> >> >>",
                 {{21, "<< /Length 0 >>\nstream\n\nendstream"}}));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->exportValue(), u"Yes"_s);
    EXPECT_EQ(button->buttonType(), QBPDFButtonTypeCheckbox);
    // The return value does not tell the new state, as it is true in both directions. "AS" shows
    // the change from /Off to /Yes and back.
    EXPECT_TRUE(button->toggleState());
    EXPECT_EQ(written(button->annotDict()->object(u"AS"_s)), u"/Yes"_s);
    EXPECT_TRUE(button->toggleState());
    EXPECT_EQ(written(button->annotDict()->object(u"AS"_s)), u"/Off"_s);
}

TEST(QBPDFAnnotationWidgetChoice, OptionsSelectionAndWrittenValue)
{
    // Field type, flags and options all come from the parent. An option may be a pair of export
    // value and shown text, or a single string serving as both; 2097152 is the multiple-selection
    // bit.
    const auto choice = std::dynamic_pointer_cast<QBPDFAnnotationWidgetChoice>(
        widgetOf("<< /Subtype /Widget /Parent 21 0 R >>",
                 {{21, "<< /FT /Ch /T (l) /Ff 2097152 /Opt [[(a) (Apple)] (Pear) [(a) (Avocado)]] /TI 7 /I [0] >>"}}));
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->numberOfItems(), 3);
    EXPECT_EQ(choice->exportValueForIndex(1), u"Pear"_s);
    // Options 0 and 2 share the export value "a", and the lookup answers the later one. Converting
    // an index to a value and back may thus end on another index.
    EXPECT_EQ(choice->exportIndexForValue(u"a"_s), 2);
    EXPECT_EQ(choice->exportIndexForValue(u"Pear"_s), 1);
    // "TI" asks for 7, but with three options the last index is 2, so the value is limited to
    // that.
    EXPECT_EQ(choice->topIndex(), 2u);
    EXPECT_EQ(choice->selection(), (QList<qsizetype>{0}));
    // The selection is given out of order and written in ascending order. "V" follows it with
    // export values: index 1 gives (Pear) and index 2 gives (a).
    choice->setSelection({2, 1});
    QBPDFDictionaryMap field = choice->makeField();
    EXPECT_EQ(writtenEntry(field, u"I"_s), "[ 1 2 ]");
    EXPECT_EQ(writtenEntry(field, u"V"_s), "[ (Pear) (a) ]");
    choice->setSelection({1});
    // A single selected option is written as a plain string, not as an array with one element.
    EXPECT_EQ(writtenEntry(choice->makeField(), u"V"_s), "(Pear)");
    // An empty selection still writes both entries, an empty string and an empty array, so that an
    // earlier choice is replaced.
    choice->setSelection({});
    field = choice->makeField();
    EXPECT_EQ(writtenEntry(field, u"V"_s), "()");
    EXPECT_EQ(writtenEntry(field, u"I"_s), "[ ]");
    choice->setSelection({0, 1, 2});
    // Without multiple selection only the first of the three selected options remains.
    choice->setMultiSelect(false);
    EXPECT_EQ(choice->selection(), (QList<qsizetype>{0}));
}

TEST(QBPDFAnnotationWidgetChoice, ValueGivenOnlyInVIsWrittenAsItStands)
{
    // None of these fields has "I". The value must come out in its original form, string or array,
    // even when it is no option at all, and no index entry may be invented for it.
    const struct {
        QByteArray field;
        QByteArray written;
    } cases[] = {
        {"/Opt [(five) (six)] /V (six)", "(six)"},
        {"/Ff 2097152 /Opt [(x) (y) (z)] /V [(x) (z)]", "[ (x) (z) ]"},
        {"/Opt [(five)] /V (seven)", "(seven)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field.constData());
        const auto choice = std::dynamic_pointer_cast<QBPDFAnnotationWidgetChoice>(
            widgetOf("<< /Subtype /Widget /FT /Ch /T (l) " + c.field + " >>"));
        ASSERT_TRUE(choice);
        const QBPDFDictionaryMap field = choice->makeField();
        EXPECT_EQ(writtenEntry(field, u"V"_s), c.written);
        EXPECT_EQ(writtenEntry(field, u"I"_s), "(none)");
    }
}

// Other readers find the option to draw by comparing its bytes with those of "V".
TEST(QBPDFAnnotationWidgetChoice, OptionsAreWrittenAsReadUntilChanged)
{
    // The strings are UTF-16 with a byte order mark, spelling "ten" for the value and "nine" and
    // "ten" for the options.
    const auto choice = std::dynamic_pointer_cast<QBPDFAnnotationWidgetChoice>(widgetOf(
        "<< /Subtype /Widget /FT /Ch /Ff 131072 /T (c) /V <feff00740065006e> /Opt [<feff006e0069006e0065> <feff00740065006e>] >>"));
    ASSERT_TRUE(choice);
    // The option array may be held through a reference, so it is resolved before its text is
    // taken.
    const auto optionsOf = [](const QBPDFDictionaryMap &field) { return field.value(u"Opt"_s)->resolvedObject()->directObject(); };
    EXPECT_EQ(optionsOf(choice->makeField()), "[ <FEFF006E0069006E0065> <FEFF00740065006E> ]");
    EXPECT_EQ(writtenEntry(choice->makeField(), u"V"_s), "<FEFF00740065006E>");
    // Editing one option makes the whole array be written anew from its text. The untouched "ten"
    // changes its form as well, from hexadecimal UTF-16 to a literal string.
    choice->optionsController()->setData(choice->optionsController()->index(0, 0), u"one"_s, Qt::EditRole);
    EXPECT_EQ(optionsOf(choice->makeField()), "[ (one) (ten) ]");
}

TEST(QBPDFAnnotationWidgetText, ColourSpaceOperatorsBecomeDeviceColours)
{
    // The colour space operator goes together with its operand, and sc turns into rg, or SC into
    // RG for strokes. The "cs" inside the parentheses is text to be shown and must stay; the space
    // after the removed operator stays too.
    EXPECT_EQ(QBPDFAnnotationWidgetText::reducedColorOperators("/Cs1 cs 0 0 0 sc BT (a/Cs2 cs) Tj ET"),
              " 0 0 0 rg BT (a/Cs2 cs) Tj ET");
    EXPECT_EQ(QBPDFAnnotationWidgetText::reducedColorOperators("/Cs1 CS 1 0 0 SC 0 0 m"), " 1 0 0 RG 0 0 m");
}

TEST(QBPDFAnnotationWidgetSignature, LayeredAppearanceBoxesAndMatrices)
{
    const auto document = annotatedDocument({});
    const auto widget = QBPDFAnnotationWidgetSignature::initWithData({}, QRectF(100, 200, 150, 40), document->pages().first());
    // Only the start of the generated name is compared, so whatever follows it is free to vary.
    EXPECT_TRUE(widget->fieldName().startsWith(u"Signature"_s));
    widget->updateAppearance(QByteArray("0 0 m 10 10 l S"), {});
    const auto top = widget->annotDict()->dictionaryFor(u"AP"_s)->streamFor(u"N"_s);
    ASSERT_TRUE(top);
    // The appearance is nested: the top stream just draws FRM, and FRM has the layers n0 and n2
    // among its resources.
    EXPECT_EQ(streamData(top), "q 1 0 0 1 0 0 cm /FRM Do Q");
    EXPECT_EQ(written(top->object(u"BBox"_s)), u"[ 0 0 150 40 ]"_s);
    const auto frame = top->dictionaryFor(u"Resources"_s)->dictionaryFor(u"XObject"_s)->streamFor(u"FRM"_s);
    ASSERT_TRUE(frame);
    EXPECT_EQ(written(frame->object(u"BBox"_s)), u"[ 0 0 150 40 ]"_s);
    const auto layers = frame->dictionaryFor(u"Resources"_s)->dictionaryFor(u"XObject"_s);
    const auto n0 = layers->streamFor(u"n0"_s), n2 = layers->streamFor(u"n2"_s);
    ASSERT_TRUE(n0 && n2);
    EXPECT_EQ(streamData(n0), "% DSBlank");
    EXPECT_EQ(written(n0->object(u"BBox"_s)), u"[ 0 0 100 100 ]"_s);
    // The n2 box is in page coordinates, from (100, 200) to (250, 240). Its matrix moves by -100
    // and -200, so the corners land on (0, 0) and (150, 40), exactly the frame's box.
    EXPECT_EQ(written(n2->object(u"BBox"_s)), u"[ 100 200 250 240 ]"_s);
    EXPECT_EQ(written(n2->object(u"Matrix"_s)), u"[ 1 0 0 1 -100 -200 ]"_s);
    EXPECT_EQ(widget->subobjects().size(), 2);
    EXPECT_EQ(written(widget->makeField().value(u"FT"_s)), u"/Sig"_s);
    // Passing no drawing removes the appearance entirely instead of leaving empty layers.
    widget->updateAppearance(std::nullopt, {});
    EXPECT_FALSE(widget->annotDict()->object(u"AP"_s));
}

TEST(QBPDFDocumentForms, CalculationOrderAndHasFields)
{
    // Field 23 has two widgets as kids, object 20 is field and widget in one, and field 24 has no
    // widget on the page. "Fields" is empty, so the fields can be found only through the page and
    // the calculation order.
    const auto document = annotatedDocument(
        "[20 0 R 21 0 R 22 0 R]",
        {{20, "<< /Subtype /Widget /FT /Tx /T (A) >>"},
         {21, "<< /Subtype /Widget /Parent 23 0 R >>"},
         {22, "<< /Subtype /Widget /Parent 23 0 R >>"},
         {23, "<< /FT /Tx /T (B) /Kids [21 0 R 22 0 R] >>"},
         {24, "<< /FT /Tx /T (C) >>"}},
        1, "/AcroForm << /Fields [] /CO [23 0 R 20 0 R 24 0 R] >>");
    const auto widgets = document->allWidgets();
    ASSERT_EQ(widgets.size(), 3);
    const auto order = document->acroFormCalculationOrder();
    ASSERT_EQ(order.size(), 3);
    // The first entry, field 23, expands to its two widgets in order. Object 20 follows although
    // it comes first on the page, and field 24 adds nothing.
    EXPECT_EQ(order[0], widgets[1]);
    EXPECT_EQ(order[1], widgets[2]);
    EXPECT_EQ(order[2], widgets[0]);
    EXPECT_TRUE(document->hasFields());
    EXPECT_FALSE(annotatedDocument({})->hasFields());
    EXPECT_TRUE(annotatedDocument({})->acroFormCalculationOrder().isEmpty());
}

TEST(QBPDFDocumentForms, FieldsNamingThePageJoinItsAnnotationsOnce)
{
    // Object 4 is the page. The first field is in both "Annots" and "Fields", the second is only
    // in "Fields" but names the page, and the third names no page and so is not placed.
    const std::map<quint32, QByteArray> fields = {{20, "<< /Subtype /Widget /FT /Tx /T (listed) /P 4 0 R >>"},
                                                  {21, "<< /Subtype /Widget /FT /Tx /T (unlisted) /P 4 0 R >>"},
                                                  {22, "<< /Subtype /Widget /FT /Tx /T (elsewhere) >>"}};
    const QByteArray form = "/AcroForm << /Fields [21 0 R 20 0 R 22 0 R] >>";
    const auto document = annotatedDocument("[20 0 R]", fields, 1, form);
    ASSERT_TRUE(document->acroFormFields());
    const auto widgets = document->allWidgets();
    ASSERT_EQ(widgets.size(), 2);
    // The page's own annotations keep their place and the field found through the form is
    // appended, although "Fields" lists it first.
    EXPECT_EQ(std::static_pointer_cast<QBPDFAnnotationWidget>(widgets[0])->fieldName(), u"listed"_s);
    EXPECT_EQ(std::static_pointer_cast<QBPDFAnnotationWidget>(widgets[1])->fieldName(), u"unlisted"_s);
    // Another document of the same numbers finds its own unlisted field, not the first one's.
    const auto other = annotatedDocument("[20 0 R]", fields, 1, form);
    const auto otherWidgets = other->allWidgets();
    ASSERT_EQ(otherWidgets.size(), 2);
    EXPECT_EQ(otherWidgets[1]->annotDict()->objectNumber(), 21u);
    // The numbers are equal in both documents, so a lookup keyed by object number alone would
    // return the first document's dictionary here.
    EXPECT_NE(otherWidgets[1]->annotDict(), widgets[1]->annotDict());
    // A page without "Annots" gets no annotations, not even from fields that name it.
    EXPECT_TRUE(annotatedDocument({}, fields, 1, form)->allWidgets().isEmpty());
}

TEST(QBPDFAnnotationWidgetText, DefaultAppearanceOperatorsAndTheirRanges)
{
    using Range = qbpdf::DefaultAppearance::Range;
    // A range is a start and a length, and the space after an operator belongs to it. In the first
    // case "0 g " covers 4 characters, so the font part starts at 4 and runs for 11.
    const struct {
        QString text;
        Range color;
        Range font;
        QString fontName;
        double size;
        bool autoSize;
    } cases[] = {
        {u"0 g /Helv 12 Tf"_s, {0, 4}, {4, 11}, u"Helvetica"_s, 12, false},
        {u"/Helv 0 Tf 0 g"_s, {11, 3}, {0, 11}, u"Helvetica"_s, 0, true},
        {u"1 0 0 rg /Cour 10 Tf"_s, {0, 9}, {9, 11}, u"Courier"_s, 10, false},
        {u"0 0 0 1 k /Helv 9 Tf"_s, {0, 10}, {10, 10}, u"Helvetica"_s, 9, false},
        {u"/MyFont 8 Tf"_s, {0, 0}, {0, 12}, u"MyFont"_s, 8, false},
        {u" 12 Tf"_s, {0, 1}, {0, 1}, QString(), -1, false},
        // Too few operands read as 0; an empty font name is kept empty.
        {u"1 rg / 5 Tf"_s, {0, 5}, {5, 6}, QString(), 5, false},
        {QString(), {0, 0}, {0, 0}, QString(), -1, false},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.text.toStdString());
        const auto parsed = QBPDFAnnotationWidgetText::parseDA(entry.text);
        EXPECT_EQ(parsed.colorRange, entry.color);
        EXPECT_EQ(parsed.fontRange, entry.font);
        // An absent name and an empty one compare equal here, because a null and an empty QString
        // are equal. For the size, -1 marks a value that was not found.
        EXPECT_EQ(parsed.fontName.value_or(QString()), entry.fontName);
        EXPECT_EQ(parsed.fontSize.value_or(-1), entry.size);
        EXPECT_EQ(parsed.autoSize(), entry.autoSize);
    }
    const auto red = QBPDFAnnotationWidgetText::parseDA(u"1 0 0 rg /Cour 10 Tf"_s).color;
    ASSERT_TRUE(red);
    EXPECT_EQ(red->components(), (QList<double>{1, 0, 0}));
    // A colour given with k keeps its four components and is not converted to three.
    EXPECT_EQ(QBPDFAnnotationWidgetText::parseDA(u"0 0 0 1 k /Helv 9 Tf"_s).color->components().size(), 4);
}

TEST(QBPDFAnnotationWidgetText, RecolouringRewritesOnlyTheColourOperator)
{
    // Both a three-part and a four-part colour must be replaced whole, operands included, or
    // leftover numbers would stand before the new operator.
    for (const QByteArray da : {"1 0 0 rg /Cour 10 Tf", "0 0 0 1 k /Cour 10 Tf"}) {
        const auto text = std::dynamic_pointer_cast<QBPDFAnnotationWidgetText>(
            widgetOf("<< /Subtype /Widget /FT /Tx /T (t) /Rect [0 0 100 20] /DA (" + da + ") >>"));
        ASSERT_TRUE(text);
        const auto parsed = text->getFontNameAndSizeAndColor();
        EXPECT_EQ(text->fontName(), u"Courier"_s);
        EXPECT_EQ(text->fontSize(), 10);
        // No drawing has been set for this widget, and the call answers false. The default
        // appearance and the value are updated all the same.
        EXPECT_FALSE(text->updateTextColor(QBPDFColor::blueColor(), QString(), 10, u"typed"_s));
        // The new colour is written with six decimals, while the font part stays as it was, with
        // its short name /Cour.
        EXPECT_EQ(written(text->annotDict()->object(u"DA"_s)), u"(0.000000 0.000000 1.000000 rg /Cour 10 Tf)"_s);
        EXPECT_EQ(text->valueTexts(), QStringList{u"typed"_s});
    }
}

TEST(QBPDFAnnotationWidgetText, SizeZeroSwitchesAutoSizeOnlyBeforeTheFirstAppearance)
{
    const auto text = std::dynamic_pointer_cast<QBPDFAnnotationWidgetText>(widgetOf(
        "<< /Subtype /Widget /FT /Tx /T (t) /Rect [0 0 100 20] >>"));
    ASSERT_TRUE(text);
    // The size 0 in the parsed string turns on size to fit for the widget itself, as the next
    // check shows.
    EXPECT_TRUE(text->parseDAGetFontSizeColor(u"/Helv 0 Tf 0 g"_s).autoSize());
    EXPECT_TRUE(text->sizeToFit());
    // Auto size writes size 0 whatever size is asked.
    text->updateTextColor(std::nullopt, u"Helvetica"_s, 14, u"x"_s);
    EXPECT_TRUE(written(text->annotDict()->object(u"DA"_s)).contains(u" 0 Tf"_s));
}

// The field's own or inherited /DA is read with the dictionary: size 0 means size to fit at once.
TEST(QBPDFAnnotationWidgetText, ADefaultAppearanceOfSizeZeroIsSizeToFitFromTheStart)
{
    const struct
    {
        QByteArray entries;
        bool sizeToFit;
    } cases[] = {{"/DA (/Helv 0 Tf 0 g)", true},
                 {"/DA (0 g /Helv 9 Tf)", false},
                 {"", false},
                 {"/Parent 21 0 R", true}};
    for (const auto &each : cases) {
        const auto text = std::dynamic_pointer_cast<QBPDFAnnotationWidgetText>(
            widgetOf("<< /Subtype /Widget /FT /Tx /T (t) /Rect [0 0 100 20] " + each.entries + " >>",
                     {{21, "<< /FT /Tx /T (p) /DA (/Helv 0 Tf 0 g) /Kids [20 0 R] >>"}}));
        ASSERT_TRUE(text) << each.entries.constData();
        EXPECT_EQ(text->sizeToFit(), each.sizeToFit) << each.entries.constData();
    }
}

TEST(QBPDFAnnotationWidgetText, DrawingBecomesTheAppearanceWithItsFontAndTheNewDefaultAppearance)
{
    const auto text = std::dynamic_pointer_cast<QBPDFAnnotationWidgetText>(
        widgetOf("<< /Subtype /Widget /FT /Tx /T (t) /Rect [10 10 110 30] /DA (0 g /Helv 12 Tf) >>"));
    ASSERT_TRUE(text);
    // The drawing is a page of 100 by 20, the same size as the field, whose rectangle runs from
    // (10, 10) to (110, 30).
    PdfBuilder drawing = PdfBuilder::withPages({{100, 20, "BT /F1 12 Tf 2 5 Td (Hello) Tj ET\n"}});
    text->setDocument(QBPDFDocument::initWithData(drawing.build()));
    text->getFontNameAndSizeAndColor();
    // With a drawing set the call answers true, in contrast to the recolouring test that sets
    // none.
    EXPECT_TRUE(text->updateTextColor(QBPDFColor::redColor(), QString(), 12, u"Hello"_s));
    EXPECT_TRUE(text->updatedOnce());
    const auto normal = text->annotDict()->dictionaryFor(u"AP"_s)->streamFor(u"N"_s);
    ASSERT_TRUE(normal);
    // The marked-content tag /Tx opens the stream, which is how PDF marks the variable text of a
    // field. The font resource checked next has to come along, or the text operators would name a
    // font that is not there.
    EXPECT_TRUE(streamData(normal).startsWith("/Tx BMC q 0 g "));
    EXPECT_TRUE(normal->dictionaryFor(u"Resources"_s)->dictionaryFor(u"Font"_s));
    EXPECT_TRUE(written(text->annotDict()->object(u"DA"_s)).startsWith(u"(1.000000 0.000000 0.000000 rg /Helv 12 Tf"_s));

    // A font change wraps the drawing as it is into the held appearance and keeps one font operator.
    const QString before = written(text->annotDict()->object(u"AP"_s));
    text->setFontName(QString(), 9, u"Hello"_s);
    // The font change leaves the appearance in the dictionary alone. The newly wrapped drawing is
    // found through appearance(), so the two can differ at this point.
    EXPECT_EQ(written(text->annotDict()->object(u"AP"_s)), before);
    const auto held = text->appearance()->streamFor(u"N"_s);
    ASSERT_TRUE(held);
    EXPECT_TRUE(streamData(held).startsWith("/Tx BMC"));
    EXPECT_TRUE(streamData(held).endsWith("EMC\n"));
    const QString da = written(text->annotDict()->object(u"DA"_s));
    // The old font operator must be replaced, not followed by a second one.
    EXPECT_EQ(da.count(u" Tf"_s), 1) << da.toStdString();
    EXPECT_TRUE(da.contains(u" 9 Tf"_s)) << da.toStdString();
}

TEST(QBPDFAnnotationWidgetText, StrokeWidthAndDashSetters)
{
    const auto text = std::dynamic_pointer_cast<QBPDFAnnotationWidgetText>(widgetOf(
        "<< /Subtype /Widget /FT /Tx /T (t) /Rect [0 0 100 20] /MK << /BC [1 0 0] >> /AP << /N 21 0 R >> >>",
        {{21, "<< /Length 0 >>\nstream\n\nendstream"}}));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->borderColor()->components(), (QList<double>{1, 0, 0}));
    // Of the 70 dash lengths only 64 are kept. Setting a pattern also switches the border style to
    // dashed and drops "AP", whose drawing no longer matches.
    text->setStrokePattern(QList<double>(70, 3));
    EXPECT_EQ(text->strokePattern().size(), 64);
    EXPECT_EQ(written(text->annotDict()->dictionaryFor(u"BS"_s)->object(u"S"_s)), u"/D"_s);
    EXPECT_FALSE(text->annotDict()->object(u"AP"_s));
    // A new width must not reset the dash pattern.
    text->setStrokeWidth(2);
    EXPECT_EQ(text->strokeWidth(), 2);
    EXPECT_EQ(text->strokePattern().size(), 64);
    // An empty pattern means a solid line, so the style goes from /D back to /S.
    text->setStrokePattern({});
    EXPECT_EQ(written(text->annotDict()->dictionaryFor(u"BS"_s)->object(u"S"_s)), u"/S"_s);
    // Width 0 removes the border style and also the border colour from "MK". The getter then
    // answers black, which is its fallback and not a stored colour.
    text->setStrokeWidth(0);
    EXPECT_FALSE(text->annotDict()->object(u"BS"_s));
    EXPECT_FALSE(text->annotDict()->dictionaryFor(u"MK"_s)->object(u"BC"_s));
    EXPECT_EQ(text->borderColor(), QBPDFColor::blackColor());
    text->setDefaultValue(QBPDFMakeString(u"default"_s));
    // The string was made on its own, without a document, so storing it has to attach it to the
    // holder of the widget's dictionary.
    EXPECT_EQ(text->defaultValue()->holder(), text->annotDict()->holder());
}

TEST(QBPDFAnnotationWidgetButton, PushButtonDrawsItsCaptionIntoEveryState)
{
    // The field has a caption and a border colour but no appearance yet.
    const auto button = std::dynamic_pointer_cast<QBPDFAnnotationWidgetButton>(
        widgetOf("<< /Subtype /Widget /FT /Btn /T (go) /Ff 65536 /Rect [10 10 110 40] /MK << /CA (Go) /BC [0 0 1] >> >>"));
    ASSERT_TRUE(button);
    ASSERT_EQ(button->buttonType(), QBPDFButtonTypePush);
    // Setting the export value names the on state and draws the button, so both states exist
    // afterwards. The stream is held in a variable so that the last check can tell a redrawn one
    // by its address.
    button->setExportValue(u"Go"_s);
    const auto held = button->appearance() ? button->appearance()->streamFor(u"N"_s) : nullptr;
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->dictionaryFor(u"Resources"_s)->dictionaryFor(u"Font"_s)->object(u"FVFont"_s));
    const auto states = button->annotDict()->dictionaryFor(u"AP"_s)->dictionaryFor(u"N"_s);
    ASSERT_TRUE(states);
    EXPECT_EQ(states->dictionaryValue().keys(), (QStringList{u"Go"_s, u"Off"_s}));
    EXPECT_EQ(button->title(), u"Go"_s);
    const QByteArray pdf = button->pdfDataForButton();
    ASSERT_FALSE(pdf.isEmpty());
    const auto image = renderedFirstPage(pdf);
    // Leaving here also skips the checks on changing the title further down, so without the
    // renderer they do not run at all.
    if (!image)
        GTEST_SKIP() << "pdftoppm missing";
    ASSERT_FALSE(image->isNull());
    // The rectangle is 110 - 10 by 40 - 10, and the image has one pixel for each unit.
    EXPECT_EQ(image->size(), QSize(100, 30));
    // The blue frame at the left edge, the caption (in the border colour) in the middle.
    const QColor edge = image->pixelColor(1, image->height() / 2);
    EXPECT_TRUE(edge.blue() > 150 && edge.red() < 150) << edge.name().toStdString();
    int caption = 0;
    // The window of 40 by 20 pixels lies away from the frame, so dark pixels counted in it belong
    // to the caption. The threshold is low because thin, smoothed glyphs cover only a small part
    // of it.
    for (int x = 30; x < 70; ++x)
        for (int y = 5; y < 25; ++y)
            caption += image->pixelColor(x, y).lightness() < 200;
    EXPECT_GT(caption, 10);
    // A new title is stored in "MK" and also redraws the button, giving a new stream.
    button->setTitle(u"Stop"_s);
    EXPECT_EQ(written(button->annotDict()->dictionaryFor(u"MK"_s)->object(u"CA"_s)), u"(Stop)"_s);
    EXPECT_NE(button->appearance()->streamFor(u"N"_s), held);
}

TEST(QBPDFAnnotationWidgetButton, IconDataAndRestyling)
{
    // A push button has no glyph to show as an icon, so only check boxes and radio buttons give
    // data.
    EXPECT_TRUE(QBPDFAnnotationWidgetButton::PDFDataOfAppearanceForIconOfSize(QSizeF(16, 16), QBPDFButtonTypePush).isEmpty());
    for (const QBPDFButtonType type : {QBPDFButtonTypeCheckbox, QBPDFButtonTypeRadio}) {
        const QByteArray icon = QBPDFAnnotationWidgetButton::PDFDataOfAppearanceForIconOfSize(QSizeF(16, 16), type);
        const auto image = renderedFirstPage(icon);
        if (!image)
            GTEST_SKIP() << "pdftoppm missing";
        ASSERT_EQ(image->size(), QSize(16, 16));
        // The centre pixel must be dark, which shows that the icon is drawn in its on state.
        EXPECT_LT(image->pixelColor(8, 8).lightness(), 100) << int(type);
    }
    const auto document = annotatedDocument({});
    const auto box = QBPDFAnnotationWidgetButton::initCheckbox(u"c"_s, QRectF(0, 0, 20, 20), u"Yes"_s,
                                                              document->pages().first(), true);
    box->setWidgetFillColor(QBPDFColor::yellowColor());
    EXPECT_EQ(box->widgetFillColor(), QBPDFColor::yellowColor());
    // The box is 20 by 20, so the scale is 20 with no offset, and the new fill colour comes right
    // after the matrix. This shows that setting the colour redraws the stream.
    EXPECT_TRUE(streamData(box->onStream()).startsWith(QByteArray("20.00 0 0 20.00 0.00 0.00 cm 1.00 1.00 0.00 rg")));
    box->setHasBorder(false);
    EXPECT_FALSE(box->annotDict()->object(u"BS"_s));
    // Taking the border away must leave a usable appearance behind.
    EXPECT_TRUE(box->annotDict()->dictionaryFor(u"AP"_s));
}

TEST(QBPDFAnnotationWidgetChoice, ControllerEditsOptionsAndFillsPopUps)
{
    const auto choice = std::dynamic_pointer_cast<QBPDFAnnotationWidgetChoice>(widgetOf(
        "<< /Subtype /Widget /FT /Ch /T (c) /Opt [[(a) (Apple)] (Pear)] /I [1] /DA (0 0 1 rg /Helv 9 Tf) >>"));
    ASSERT_TRUE(choice);
    const auto controller = choice->optionsController();
    EXPECT_EQ(controller->headerData(0, Qt::Horizontal).toString(), u"name"_s);
    // Column 0 holds the shown text and column 1 the export value.
    EXPECT_EQ(controller->data(controller->index(0, 1)).toString(), u"a"_s);
    ASSERT_TRUE(controller->insertRows(0, 1));
    controller->setData(controller->index(0, 0), u"Fig"_s);
    EXPECT_EQ(choice->valueForItemAtIndex(0), u"Fig"_s);
    // The selection follows the option, not the row: "Pear" was at index 1 and moves to 2 when a
    // row is inserted before it.
    EXPECT_EQ(choice->selection(), (QList<qsizetype>{2}));
    // Removing the selected row empties the selection; keeping the index would point past the two
    // remaining options.
    controller->removeRows(2, 1);
    EXPECT_EQ(choice->selection(), (QList<qsizetype>{}));
    QStandardItemModel popUp;
    // The old row must be gone after filling, so the row count of 2 shows that the model is
    // cleared and not appended to.
    popUp.appendRow(new QStandardItem(u"stale"_s));
    choice->populatePopUp(popUp);
    ASSERT_EQ(popUp.rowCount(), 2);
    EXPECT_EQ(popUp.item(1)->text(), u"Apple"_s);
    EXPECT_EQ(choice->fontName(), u"Helvetica"_s);
    EXPECT_EQ(choice->fontSize(), 9);
    EXPECT_EQ(choice->textColor(), QBPDFColor::blueColor());
    const auto copy = std::static_pointer_cast<QBPDFAnnotationWidgetChoice>(choice->copy());
    // The copy needs a controller of its own, since editing through a shared one would change both
    // widgets.
    EXPECT_NE(copy->optionsController(), controller);
    EXPECT_EQ(copy->options(), choice->options());
}

TEST(QBPDFAnnotationWidget, NewChoiceSubmitAndTextWidgets)
{
    const auto document = annotatedDocument({});
    const auto page = document->pages().first();
    const auto combo = QBPDFAnnotationWidgetChoice::initChoice(u"pick"_s, true, page);
    EXPECT_TRUE(combo->combo());
    // A new choice field starts with the value /Off and an empty "MK" dictionary.
    EXPECT_EQ(written(combo->value()), u"/Off"_s);
    EXPECT_EQ(written(combo->annotDict()->object(u"MK"_s)), u"<< >>"_s);
    EXPECT_FALSE(QBPDFAnnotationWidgetChoice::initChoice(u"list"_s, false, page)->combo());

    const auto submit = QBPDFAnnotationWidgetButtonSubmit::initSubmit(u"send"_s, u"Send"_s, page);
    EXPECT_EQ(submit->buttonType(), QBPDFButtonTypePush);
    // The second argument does not become the caption. It names the on state, which shows up as a
    // key of the appearance once that is drawn.
    EXPECT_EQ(submit->title(), u"Submit"_s);
    EXPECT_FALSE(submit->annotDict()->object(u"AP"_s));
    // The button has no appearance until it is given a size, and this call is what draws its
    // states.
    submit->setSize(QSizeF(80, 24));
    const auto states = submit->annotDict()->dictionaryFor(u"AP"_s)->dictionaryFor(u"N"_s);
    ASSERT_TRUE(states);
    EXPECT_TRUE(states->object(u"Send"_s));
    // A submit button's caption is not written as "CA".
    EXPECT_FALSE(submit->annotDict()->dictionaryFor(u"MK"_s)->object(u"CA"_s));

    const auto text = QBPDFAnnotationWidgetText::init();
    EXPECT_EQ(text->widgetType(), QBPDFWidgetTypeText);
    EXPECT_EQ(written(text->annotDict()->object(u"FT"_s)), u"/Tx"_s);
}

TEST(QBPDFAnnotationWidgetButton, ACopyDrawsItsOwnAppearanceAndWithoutABorderLosesItsColour)
{
    const auto box = std::dynamic_pointer_cast<QBPDFAnnotationWidgetButton>(
        widgetOf("<< /Subtype /Widget /FT /Btn /T (b) /Rect [0 0 20 20] /MK << /BC [1 0 0] /CA (u) >> /AS /Off "
                 "/AP << /N << /Off 21 0 R /Yes 21 0 R >> >> >>",
                 {{21, "<< /Length 0 >>\nstream\n\nendstream"}}));
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->hasBorder());
    EXPECT_EQ(box->appearanceStyle(), QBPDFAnnotationWidgetButton::Diamond);
    const auto copied = std::static_pointer_cast<QBPDFAnnotationWidgetButton>(box->copy());
    const auto states = copied->annotDict()->dictionaryFor(u"AP"_s)->dictionaryFor(u"N"_s);
    ASSERT_TRUE(states);
    // The source streams are empty, so the diamond can only come from drawing the copy anew.
    EXPECT_TRUE(streamData(states->object(u"Yes"_s)).contains(QBPDFAnnotationWidgetButtonCheckboxDiamond));
    // Without a border the copy drops the border colour, while the original keeps its own; copying
    // must not alter the source's "MK".
    EXPECT_FALSE(copied->borderColor());
    EXPECT_EQ(box->borderColor()->components(), (QList<double>{1, 0, 0}));
}
