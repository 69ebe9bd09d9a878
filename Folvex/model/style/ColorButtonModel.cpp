/*
 * Keeps the colours a colour button shows, with their hidden and enabled flags, in step with the
 * selection and the current tool. Values come from the single selected object, from an action's
 * colours or from the defaults of the palette state, and a signal follows each update. A choice in
 * the palette does not alter the held colours: it is returned as a list of applications for the
 * caller, or as a request for the colour panel, whose later colours go to the role remembered from
 * that choice.
 */
#include "model/style/ColorButtonModel.h"

#include "platform/QBLogging.h"

using namespace Qt::StringLiterals;

namespace {

// Palette states of form-field tools that take no colour.
bool takesNoColor(int paletteState)
{
    return paletteState == 13 || paletteState == 14;
}

constexpr int kTextTools = 2;
constexpr int kShapeTools = 3;
constexpr int kFieldTools = 4;
constexpr int kScribbleState = 99;
constexpr int kCalloutState = 104;
constexpr int kTextFieldState = 10;

} // namespace

ColorButtonModel::ColorButtonModel(ToolColorDefaults &defaults, std::function<int()> highlightTag, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_highlightTag(std::move(highlightTag))
{
    // Has to come first: it sets the flags but also loads colours from the defaults, which the
    // lines after it replace with black and no fill.
    selectionChanged({});
    m_stroke = QColor(Qt::black);
    m_fill.reset();
    m_text = QColor(Qt::black);
    m_background.reset();
    m_opacityHidden = false;
}

std::pair<std::optional<QColor>, std::optional<QColor>> ColorButtonModel::swatchColors() const
{
    std::pair<std::optional<QColor>, std::optional<QColor>> shown;
    if (!m_strokeHidden)
        shown = {m_fill, m_stroke};
    // The later assignment wins, so the text pair is shown when both groups are visible and also
    // when both are hidden. The stroke pair remains only with the stroke visible and the text
    // hidden.
    if (!m_textHidden || m_strokeHidden)
        shown = {m_background, m_text};
    return shown;
}

ColorButtonModel::ColorValues ColorButtonModel::defaultsForPaletteState(int paletteState) const
{
    return m_defaults.defaultsForPaletteState(paletteState, m_highlightTag ? m_highlightTag() : 0);
}

void ColorButtonModel::setPropertyValues(const ColorValues &values)
{
    const std::pair<const QString &, std::optional<QColor> *> targets[] = {
        {ToolColorDefaults::strokeColorKey, &m_stroke},
        {ToolColorDefaults::fillColorKey, &m_fill},
        {ToolColorDefaults::textColorKey, &m_text},
        {ToolColorDefaults::textBackgroundColorKey, &m_background}};
    // A key missing from the values leaves its colour as it was, so a partial set changes only
    // what it names.
    for (const auto &[key, target] : targets)
        if (values.contains(key))
            *target = values.value(key);
}

void ColorButtonModel::selectionChanged(const SelectionReport &report)
{
    // A single object takes precedence over an action, and the tool's defaults apply only when
    // there is neither.
    if (const auto &object = report.single) {
        // An object that reports no stroke colour leaves the last one standing, whereas the fill
        // is taken over as reported.
        if (object->color)
            m_stroke = object->color;
        m_fill = object->fillColor;
        // Tested first, so a callout shows its stroke even if it also accepts a text colour, which
        // hides the stroke of other objects.
        if (object->isCallout)
            m_strokeHidden = false;
        else
            m_strokeHidden = object->isStamp || object->isTextBox || object->acceptsTextColor;
        m_textBordered = object->isFreeText || object->isTextField;
        m_text = object->acceptsTextColor ? object->textColor : std::nullopt;
        m_textHidden = !object->acceptsTextColor;
        if (object->acceptsTextBackground) {
            m_background = object->textBackgroundColor;
        } else {
            m_background.reset();
            if (object->acceptsTextColor)
                QBLogging::write(u"Need to add logic to allow disabling the background color!!!"_s);
        }
        m_enabled = !object->isChoiceField
            && (!m_strokeHidden || object->acceptsFill || object->acceptsTextColor || object->acceptsTextBackground);
    } else if (report.action) {
        // The action's colours become the defaults of the current palette state as well as being
        // shown. The hidden and enabled flags stay as they are.
        m_defaults.setDefaults(*report.action, m_paletteState, m_highlightTag ? m_highlightTag() : 0);
        setPropertyValues(*report.action);
    } else {
        setPropertyValues(defaultsForPaletteState(m_paletteState));
        m_enabled = !report.anyChoiceField && !takesNoColor(m_paletteState);
        // Tool state 2 hides the stroke except in palette state 99, tool state 4 hides it only in
        // palette state 10, and other tools show it.
        const bool strokeShown = !((m_toolState == kTextTools && m_paletteState != kScribbleState)
                                   || (m_toolState == kFieldTools && m_paletteState == kTextFieldState));
        m_strokeHidden = !strokeShown;
        // With the stroke hidden the text takes its place; both are visible together only in the
        // callout state.
        m_textHidden = strokeShown && m_paletteState != kCalloutState;
    }
    emit changed();
}

void ColorButtonModel::toolChanged(int toolState, std::optional<int> paletteState, bool selectionEmpty)
{
    const int state = paletteState.value_or(m_paletteState);
    // A tool state of 0 normally leaves the remembered tool and palette state alone, so a later
    // empty selection still shows the last tool's defaults. The highlighter state is recorded even
    // then.
    if (toolState != 0 || state == ToolColorDefaults::highlighterState) {
        m_toolState = toolState;
        m_paletteState = state;
        setPropertyValues(defaultsForPaletteState(state));
    }
    m_enabled = !takesNoColor(state);
    // With something selected, the stroke and border flags keep the values the selection gave
    // them. The text flag below is derived from the stroke flag, so it has to be set after this
    // block.
    if (selectionEmpty) {
        m_strokeHidden = toolState == kTextTools && state != kScribbleState;
        m_textBordered = (toolState == kTextTools && (state == 24 || state == 25))
            || (toolState == kShapeTools && state == kCalloutState)
            || (toolState == kFieldTools && state == kTextFieldState);
    }
    m_textHidden = !m_strokeHidden && state != kCalloutState;
    m_fillHidden = state == ToolColorDefaults::highlighterState;
    emit changed();
}

std::optional<QColor> ColorButtonModel::colorOfRole(Role role) const
{
    switch (role) {
    case Role::fill: return m_fill;
    case Role::stroke: return m_stroke;
    case Role::textBackground: return m_background;
    case Role::text: return m_text;
    case Role::none: break;
    }
    return std::nullopt;
}

ColorButtonModel::ChoiceOutcome ColorButtonModel::choose(const QString &identifier, const ColorPalette::Entry &entry,
                                                         double alpha)
{
    // Cleared first, so that after an opacity choice or an unknown identifier the colour panel no
    // longer feeds the role chosen before.
    m_trackingMode = Role::none;
    ChoiceOutcome outcome;
    if (identifier == opacityIdentifier) {
        // Every role that has a colour gets the new alpha, hidden ones included; a role without a
        // colour is skipped and stays empty.
        for (const Role role : {Role::stroke, Role::fill, Role::text, Role::textBackground}) {
            if (auto color = colorOfRole(role)) {
                color->setAlphaF(float(alpha));
                outcome.applications.append({role, color});
            }
        }
        return outcome;
    }
    Role role = Role::none;
    // The fill identifier does double duty: while the text is visible it stands for the text
    // background.
    if (identifier == ToolColorDefaults::textColorKey)
        role = Role::text;
    else if (identifier == ToolColorDefaults::strokeColorKey)
        role = Role::stroke;
    else if (identifier == ToolColorDefaults::fillColorKey)
        role = m_textHidden ? Role::fill : Role::textBackground;
    if (role == Role::none)
        return outcome;
    m_trackingMode = role;
    switch (entry.kind) {
    case ColorPalette::Entry::Kind::custom:
        outcome.openColorPanel = true;
        outcome.panelColor = colorOfRole(role);
        break;
    case ColorPalette::Entry::Kind::none:
        // An application without a colour stands for removing it.
        outcome.applications.append({role, std::nullopt});
        break;
    case ColorPalette::Entry::Kind::color: {
        QColor color = entry.color;
        color.setAlphaF(float(alpha));
        outcome.applications.append({role, color});
        break;
    }
    }
    return outcome;
}

QList<ColorButtonModel::ColorApplication> ColorButtonModel::colorPanelChanged(const QColor &color) const
{
    // The role stays tracked after a plain colour or no colour was picked too, so panel changes go
    // on reaching it until the next choice.
    if (m_trackingMode == Role::none || !color.isValid())
        return {};
    return {{m_trackingMode, color}};
}

#include "moc_ColorButtonModel.cpp"
