/*
 * Reads and changes the properties that a selection of form fields has in common. The constructor
 * keeps only the form widgets; controls() then folds each property over them into one state or
 * text, with differing values reported as mixed, and caches nothing, so it has to be called again
 * after a change. The setters go through one helper that skips fields of other kinds, stores each
 * changed field and redraws those that can show their value. Edits of the option list take a path
 * of their own, which accepts a single choice field and brings the list box's value into line
 * afterwards.
 */
#include "model/commands/FieldProperties.h"

#include "model/forms/ChoiceValues.h"
#include "model/forms/TextFieldEditing.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/FormFieldStandIn.h"
#include "model/page/RZPDFAnnotationWidgetButton.h"
#include "platform/UserDefaults.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButton.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetChoice.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetText.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>

#include <QCoreApplication>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Exclusive upper bound: setStyle takes 0 to 5.
constexpr int kStyles = 6;

// The field's engine annotation as the given kind, or null when it is of another kind. The field
// itself must not be null; the constructor sees to that.
template<class Widget>
std::shared_ptr<Widget> engine(const std::shared_ptr<RZPDFImprint> &field)
{
    return std::dynamic_pointer_cast<Widget>(field->pdfImprint());
}

using Fields = QList<std::shared_ptr<RZPDFImprint>>;

// False for an empty selection, where std::all_of alone would say true. The checks rely on this to
// come out disabled when nothing is selected.
template<class Widget>
bool all(const Fields &fields)
{
    return !fields.isEmpty()
        && std::all_of(fields.cbegin(), fields.cend(), [](const auto &field) { return engine<Widget>(field) != nullptr; });
}

// The value every field gives, none when two differ (and for no field).
template<class Value>
std::optional<Value> fold(const Fields &fields, const std::function<Value(const std::shared_ptr<RZPDFImprint> &)> &read)
{
    if (fields.isEmpty())
        return std::nullopt;
    // Everything is compared with the first value, so limits of 12, 12 and 0 give none at the
    // third field.
    const Value first = read(fields.first());
    for (qsizetype i = 1; i < fields.size(); ++i)
        if (!(read(fields.at(i)) == first))
            return std::nullopt;
    return first;
}

// The kind is tested first, which is what makes dereferencing engine<Widget> in the fold valid;
// one field of another kind disables the whole check. Two fields that read true and false give no
// common value and so show as mixed.
template<class Widget>
FieldProperties::Check check(const Fields &fields, const std::function<bool(const Widget &)> &read, QString title = {})
{
    if (!all<Widget>(fields))
        return {FieldProperties::State::disabled, title};
    const auto value = fold<bool>(fields, [&](const auto &field) { return read(*engine<Widget>(field)); });
    return {!value ? FieldProperties::State::mixed : *value ? FieldProperties::State::on : FieldProperties::State::off,
            title};
}

FieldProperties::Entry entry(const Fields &fields, const std::function<QString(const std::shared_ptr<RZPDFImprint> &)> &read)
{
    // Values are compared in composed form, so an é stored as one character equals an e followed
    // by a combining accent.
    const auto value = fold<QString>(fields, [&](const auto &field) { return read(field).normalized(QString::NormalizationForm_C); });
    // The last member tells differing values from a shared empty one, as the text is empty in both
    // cases: limits "12" and "0" give an empty text with true, two empty tooltips an empty text
    // with false.
    return {true, value.value_or(QString()), !value && !fields.isEmpty()};
}

// A missing object reads as empty, the same as an empty string object.
QString text(const QBPDFObjectPtr &object)
{
    return object ? QBPDFStringValueOf(object) : QString();
}

QString checkedValueOf(const QBPDFAnnotationWidgetButton &button)
{
    return button.isSubmitButton() ? QString() : button.exportValue();
}

// One control stands for three properties: multiple lines for text fields, custom text for combo
// boxes, multiple selection for list boxes. setMultiline makes the same choice when writing, so
// the two must be changed together.
FieldProperties::Check multilineCheck(const Fields &fields)
{
    const QString multiLine = QCoreApplication::translate("FieldProperties", "Multi-line");
    if (all<QBPDFAnnotationWidgetText>(fields))
        return check<QBPDFAnnotationWidgetText>(fields, &QBPDFAnnotationWidgetText::multiline, multiLine);
    if (all<QBPDFAnnotationWidgetChoice>(fields)) {
        // An optional without a value equals neither true nor false, so combo boxes mixed with
        // list boxes pass both tests by and end up disabled.
        const auto combos = fold<bool>(fields, [](const auto &field) { return engine<QBPDFAnnotationWidgetChoice>(field)->combo(); });
        if (combos == true)
            return check<QBPDFAnnotationWidgetChoice>(fields, &QBPDFAnnotationWidgetChoice::allowEdit,
                                                      //: Allows custom text
                                                      QCoreApplication::translate("FieldProperties", "Custom Text"));
        if (combos == false)
            return check<QBPDFAnnotationWidgetChoice>(fields, &QBPDFAnnotationWidgetChoice::multiSelect,
                                                      //: Allows multiple selection
                                                      QCoreApplication::translate("FieldProperties", "Select Multiple"));
    }
    return {FieldProperties::State::disabled, multiLine};
}

// The check boxes and radio buttons among the fields.
Fields glyphButtons(const Fields &fields)
{
    // Filters instead of demanding that every field fits, so a selection that also holds text
    // fields still gets its styles.
    Fields buttons;
    for (const auto &field : fields)
        if (const auto button = engine<QBPDFAnnotationWidgetButton>(field); button && !button->pushButton())
            buttons.append(field);
    return buttons;
}

// Runs `change` on each field with a widget of the kind, then writes the field into the file
// and, for text and choice fields, draws it again.
template<class Widget>
void each(const Fields &fields, const std::function<void(Widget &)> &change)
{
    for (const auto &field : fields) {
        const auto widget = engine<Widget>(field);
        if (!widget)
            continue;
        change(*widget);
        // Stored before it is drawn again, and stored for every field of the kind, even if
        // `change` left it as it was.
        widget->storeField();
        if (auto *shown = dynamic_cast<FormFieldStandIn *>(field.get()))
            shown->showCurrentValue();
    }
}

} // namespace

FieldProperties::FieldProperties(const QList<std::shared_ptr<RZPDFImprint>> &selection)
{
    // Null items and those that are not form widgets are dropped here, so the other methods use
    // the fields without checking again.
    for (const auto &item : selection)
        if (item && engine<QBPDFAnnotationWidget>(item))
            m_fields.append(item);
}

FieldProperties::Controls FieldProperties::controls() const
{
    Controls c;
    const bool texts = all<QBPDFAnnotationWidgetText>(m_fields);
    const bool buttons = all<QBPDFAnnotationWidgetButton>(m_fields);
    const bool choices = all<QBPDFAnnotationWidgetChoice>(m_fields);
    // True for an empty selection, but check() still reports that one as disabled.
    const bool filled = std::all_of(m_fields.cbegin(), m_fields.cend(), [](const auto &field) {
        return dynamic_cast<FormFieldStandIn *>(field.get()) != nullptr;
    });
    c.required = filled ? check<QBPDFAnnotationWidget>(m_fields, &QBPDFAnnotationWidget::required) : Check{};
    // On when the default names the button's export value: export "Yes" with default "Yes" is on,
    // with default "Off" it is off. Without the test for an empty export value, a button with
    // neither value would count as checked by default.
    c.checkByDefault = buttons ? check<QBPDFAnnotationWidgetButton>(m_fields, [](const QBPDFAnnotationWidgetButton &b) {
        return !b.exportValue().isEmpty() && text(b.defaultValue()) == b.exportValue();
    }) : Check{};
    c.multiline = multilineCheck(m_fields);
    c.sizeToFit = check<QBPDFAnnotationWidgetText>(m_fields, &QBPDFAnnotationWidgetText::sizeToFit);
    c.scroll = check<QBPDFAnnotationWidgetText>(m_fields, &QBPDFAnnotationWidgetText::scroll);
    // A maximum length of 0 stands for no limit, so fields with 0 and 10 show as mixed.
    c.hasCharacterLimit = check<QBPDFAnnotationWidgetText>(m_fields, [](const QBPDFAnnotationWidgetText &t) {
        return t.maxLength() != 0;
    });
    if (texts) {
        c.characterLimit = entry(m_fields, [](const auto &field) {
            return QString::number(engine<QBPDFAnnotationWidgetText>(field)->maxLength());
        });
        c.defaultCaption = DefaultCaption::defaultText;
        c.defaultValue = entry(m_fields, [](const auto &field) { return text(engine<QBPDFAnnotationWidget>(field)->defaultValue()); });
    } else if (buttons) {
        c.defaultCaption = DefaultCaption::checkedValue;
        c.defaultValue = entry(m_fields, [](const auto &field) {
            return checkedValueOf(*engine<QBPDFAnnotationWidgetButton>(field));
        });
    }
    if (!m_fields.isEmpty())
        c.tooltip = entry(m_fields, [](const auto &field) { return engine<QBPDFAnnotationWidget>(field)->tooltip(); });
    // The options are listed only for a single field, the same condition under which changeChoices
    // accepts an edit.
    if (choices)
        c.choices = m_fields.size() == 1 ? Choices::bound : Choices::shown;
    if (c.choices == Choices::bound)
        c.choiceItems = engine<QBPDFAnnotationWidgetChoice>(m_fields.first())->options();
    const Fields glyphs = glyphButtons(m_fields);
    // The style is left without a value when the buttons differ.
    if (!glyphs.isEmpty())
        c.styles = {true, fold<quint8>(glyphs, [](const auto &field) {
                        return engine<QBPDFAnnotationWidgetButton>(field)->appearanceStyle();
                    })};
    return c;
}

void FieldProperties::setRequired(bool on)
{
    each<QBPDFAnnotationWidget>(m_fields, [on](QBPDFAnnotationWidget &w) { w.setRequired(on); });
}

void FieldProperties::setCheckByDefault(bool on)
{
    each<QBPDFAnnotationWidgetButton>(m_fields, [on](QBPDFAnnotationWidgetButton &b) {
        // Written as a name that equals the export value, which is what controls() compares. With
        // `on` false, or with no export value to point to, the default is removed.
        b.setDefaultValue(on && !b.exportValue().isEmpty() ? QBPDFMakeName(b.exportValue()) : nullptr);
    });
}

void FieldProperties::setMultiline(bool on)
{
    each<QBPDFAnnotationWidgetText>(m_fields, [on](QBPDFAnnotationWidgetText &t) { t.setMultiline(on); });
    // Decided field by field, so each choice field gets the property that fits it even when combo
    // boxes and list boxes are mixed.
    each<QBPDFAnnotationWidgetChoice>(m_fields, [on](QBPDFAnnotationWidgetChoice &c) {
        if (c.combo())
            c.setAllowEdit(on);
        else
            c.setMultiSelect(on);
    });
}

void FieldProperties::setSizeToFit(bool on)
{
    each<QBPDFAnnotationWidgetText>(m_fields, [on](QBPDFAnnotationWidgetText &t) {
        // Fitting the text and scrolling exclude each other here, so scrolling goes off before
        // fitting comes on.
        if (on)
            t.setScroll(false);
        // A size of 0 in the /DA would turn fitting on again at its next reading, here and in
        // other readers: off writes the size the field is then drawn at.
        else if (t.getFontNameAndSizeAndColor().autoSize())
            t.setFontSize(TextFieldEditing::kDefaultSize);
        // Comes last, once the font size has been settled.
        t.setSizeToFit(on);
    });
}

void FieldProperties::setScroll(bool on)
{
    each<QBPDFAnnotationWidgetText>(m_fields, [on](QBPDFAnnotationWidgetText &t) { t.setScroll(on); });
}

// Turning the limit on writes nothing, as there is no number yet; the check shows as on once
// setCharacterLimit has stored one other than 0.
void FieldProperties::setHasCharacterLimit(bool on)
{
    if (!on)
        setCharacterLimit(0);
}

bool FieldProperties::setCharacterLimit(qint64 limit)
{
    // Refused before any field is touched; 0 and kMostCharacters themselves are accepted. The
    // lower bound also protects the unsigned cast below, which would turn -1 into
    // 18446744073709551615.
    if (limit < 0 || limit > kMostCharacters)
        return false;
    each<QBPDFAnnotationWidgetText>(m_fields, [limit](QBPDFAnnotationWidgetText &t) { t.setMaxLength(quint64(limit)); });
    return true;
}

// Writes what controls() shows as the default value: the default text of text fields, but the
// export value of buttons. An empty value removes a text field's default instead of storing an
// empty string.
void FieldProperties::setDefaultValue(const QString &value)
{
    each<QBPDFAnnotationWidgetText>(m_fields, [&value](QBPDFAnnotationWidgetText &t) {
        t.setDefaultValue(value.isEmpty() ? nullptr : QBPDFMakeString(value));
    });
    each<QBPDFAnnotationWidgetButton>(m_fields, [&value](QBPDFAnnotationWidgetButton &b) { b.setExportValue(value); });
}

void FieldProperties::setTooltip(const QString &tooltip)
{
    each<QBPDFAnnotationWidget>(m_fields, [&tooltip](QBPDFAnnotationWidget &w) { w.setTooltip(tooltip); });
}

bool FieldProperties::setStyle(int style, UserDefaults &defaults)
{
    if (style < 0 || style >= kStyles)
        return false;
    each<QBPDFAnnotationWidgetButton>(m_fields, [&](QBPDFAnnotationWidgetButton &b) {
        b.setAppearanceStyle(quint8(style));
        // The choice is also kept in the defaults under a key for the button's kind, so a
        // selection with radio buttons and check boxes writes both keys.
        defaults.setObject(b.radioButton() ? u"RadioStyle"_s : u"CheckboxStyle"_s, style);
    });
    return true;
}

// Runs `change` on the options of the one selected choice field and returns its result; false
// without running it when the selection is anything else. addChoice, removeChoice and setChoice
// all go through here, so the value is brought into line in one place.
bool FieldProperties::changeChoices(const std::function<bool(qbpdf::ChoiceOptionsController &)> &change)
{
    if (m_fields.size() != 1 || !engine<QBPDFAnnotationWidgetChoice>(m_fields.first()))
        return false;
    bool changed = false;
    each<QBPDFAnnotationWidgetChoice>(m_fields, [&](QBPDFAnnotationWidgetChoice &c) {
        changed = change(*c.optionsController());
        // The value follows the options: a list box keeps the rows still chosen.
        if (const auto rows = c.selection(); changed && !c.combo() && rows)
            c.chooseValues(ChoiceValues::exportValuesAt(c, *rows));
    });
    return changed;
}

bool FieldProperties::addChoice(const qbpdf::ChoiceOption &option)
{
    return changeChoices([&option](qbpdf::ChoiceOptionsController &options) {
        // Appends: with three options the new one goes in at row 3. Column 0 takes the name and
        // column 1 the value, and neither is written if the row could not be inserted.
        const int row = options.rowCount();
        return options.insertRows(row, 1) && options.setData(options.index(row, 0), option.name)
            && options.setData(options.index(row, 1), option.value);
    });
}

bool FieldProperties::removeChoice(qsizetype row)
{
    return changeChoices([row](qbpdf::ChoiceOptionsController &options) {
        // The range is tested on the wide type before the cast: 4294967296 would otherwise shrink
        // to row 0 and remove the wrong option.
        return row >= 0 && row < options.rowCount() && options.removeRows(int(row), 1);
    });
}

bool FieldProperties::setChoice(qsizetype row, const qbpdf::ChoiceOption &option)
{
    return changeChoices([row, &option](qbpdf::ChoiceOptionsController &options) {
        // Overwrites an existing row in place, so the order and number of options stay the same; a
        // row out of range changes nothing and gives false.
        return row >= 0 && row < options.rowCount() && options.setData(options.index(int(row), 0), option.name)
            && options.setData(options.index(int(row), 1), option.value);
    });
}
