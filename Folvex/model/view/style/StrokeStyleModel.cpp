/*
 * Works out which dash and line end items a stroke style control shows, enables and marks, and
 * turns a chosen item into style changes. report() examines the selection, takes an announced
 * value as the tool's default, or loads the defaults kept for m_paletteState, which toolReport()
 * maintains. item() reads the resulting state, and choose() sends changes through the context
 * rather than setting them here. Enabling comes before line end visibility, because a disabled
 * control ignores changes of the displayed ends.
 */
#include "model/view/style/StrokeStyleModel.h"

#include "model/annotations/RZPDFAnnotation.h"
#include "model/commands/ObjectEditCommands.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/style/LineEnds.h"
#include "model/view/editing/ObjectSelection.h"
#include "model/view/style/ToolStyleDefaults.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLineTool = 102;
constexpr int kCalloutTool = 104;
constexpr int kAnnotationTools = 2;

// A free text annotation with a border effect (a cloudy border) takes no dash.
bool hasBorderEffect(const RZPDFImprint &object)
{
    const auto *annotation = dynamic_cast<const RZPDFAnnotation *>(&object);
    const auto engine = annotation ? annotation->pdfAnnotation() : nullptr;
    return engine && engine->annotDict() && engine->annotDict()->object(u"BE"_s);
}

} // namespace

StrokeStyleModel::StrokeStyleModel(StrokeControlContext context) : m_context(std::move(context))
{
}

const QStringList &StrokeStyleModel::propertyKeys()
{
    static const QStringList keys{ToolStyleDefaults::patternArrayKey, ToolStyleDefaults::strokeEndpointsKey};
    return keys;
}

// Tags from 0 to lastStyle are dashes, 10 to 19 are for the start of the line and 20 to 29 for its
// end; with m_start 3, tag 13 is marked. Negative tags are shown but disabled, and other tags get
// the default state.
StrokeStyleModel::ItemState StrokeStyleModel::item(int tag) const
{
    if (tag < 0)
        return {true, false, false};
    if (tag <= DashStyle::lastStyle)
        return {true, true, tag == m_style};
    const bool atStart = tag >= 10 && tag < 20;
    if (!atStart && !(tag >= 20 && tag < 30))
        return {};
    const bool visible = atStart ? m_display != Ends::none : m_display == Ends::both;
    // Without a stroke, end items keep their visibility but are disabled and unmarked.
    if (m_style == DashStyle::noStroke)
        return {visible, false, false};
    return {visible, true, tag == (atStart ? m_start + 10 : shownEndingEndpoint() + 20)};
}

void StrokeStyleModel::setPatternArray(const DashStyle::PatternArray &pattern)
{
    m_pattern = pattern;
    m_style = DashStyle::styleOf(pattern);
}

void StrokeStyleModel::setStrokeEndpoints(const QStringList &endpoints)
{
    m_endpoints = endpoints.isEmpty() ? QStringList{u"None"_s, u"None"_s} : endpoints;
    const LineEnds::Indexes indexes = LineEnds::indexesOf(m_endpoints);
    m_start = indexes.start;
    m_end = indexes.end;
}

void StrokeStyleModel::setEnabled(bool enabled)
{
    // Done while m_enabled is still true, because setEndpointDisplay() ignores the call once it is
    // false.
    if (m_enabled && !enabled)
        setEndpointsVisible(false, m_bothVisible);
    m_enabled = enabled;
}

void StrokeStyleModel::setEndpointsVisible(bool ends, bool both)
{
    m_endsVisible = ends;
    m_bothVisible = both;
    setEndpointDisplay(!ends ? Ends::none : both ? Ends::both : Ends::start);
}

void StrokeStyleModel::setEndpointDisplay(Ends display)
{
    // A disabled control keeps its items as they are.
    if (!m_enabled)
        return;
    // An end that is no longer shown loses its index; an unchanged display keeps both.
    if (display != m_display) {
        if (display == Ends::start)
            m_end = 0;
        else if (display == Ends::none)
            m_start = m_end = 0;
    }
    m_display = display;
}

// Line ends show only if every object is a line or a callout, and a single callout leaves just the
// start. A line with a callout shows the start; a line with any other kind shows neither.
void StrokeStyleModel::examine(const Items &selection)
{
    bool styled = true;
    bool ends = true;
    bool both = true;
    for (const auto &object : selection) {
        const ImprintKind kind = object->kind();
        ends = ends && (kind == ImprintKind::annotationLine || kind == ImprintKind::callout);
        both = both && kind != ImprintKind::callout;
        const bool freeText = kind == ImprintKind::freeText || kind == ImprintKind::callout;
        // One object that takes no dash disables the control for the whole selection, so the loop
        // can stop there.
        styled = kind != ImprintKind::note && kind != ImprintKind::stamp && kind != ImprintKind::textBox
                 && !(freeText && hasBorderEffect(*object));
        if (!styled)
            break;
    }
    setEnabled(styled);
    if (styled)
        setPatternArray(m_context.commands.shownValue(StyleProperties::patternArray()));
    setEndpointsVisible(ends, both);
    // Set after the visibility, since a change of display clears indexes that are set here.
    if (ends)
        setStrokeEndpoints(m_context.commands.shownValue(StyleProperties::strokeEndpoints()).value_or(QStringList()));
}

void StrokeStyleModel::report(const Items &selection, const QVariantMap &action)
{
    if (!selection.isEmpty()) {
        examine(selection);
    } else if (!action.isEmpty()) {
        // The default is stored before the control takes the value: appliesTo() compares with
        // m_pattern, which setPropertyValues() overwrites.
        setDefaults(action, m_paletteState);
        setPropertyValues(action);
    } else {
        setPropertyValues(m_context.defaults.defaultsFor(m_paletteState, propertyKeys()));
        setEnabled(m_toolState != kAnnotationTools || m_paletteState == 24 || m_paletteState == 99);
        setEndpointsVisible(m_paletteState == kLineTool || m_paletteState == kCalloutTool,
                            m_paletteState != kCalloutTool);
    }
    emit changed();
}

void StrokeStyleModel::toolReport(int viewState, int menuState)
{
    // A view state of 0 is a tool outside the bar's groups. With nothing selected the last grouped
    // tool stays in force, so its defaults keep showing.
    if (viewState != 0)
        m_toolState = viewState;
    if (viewState != 0 || m_context.selection.hasSelection())
        m_paletteState = menuState;
    bool enabled = m_enabled;
    bool ends = m_endsVisible;
    if (!m_context.selection.hasSelection()) {
        enabled = m_toolState != kAnnotationTools || m_paletteState == 24;
        ends = m_paletteState == kLineTool || m_paletteState == kCalloutTool;
    }
    setEnabled(enabled);
    setEndpointsVisible(ends, m_paletteState != kCalloutTool);
    emit changed();
}

// With nothing selected, an action carrying checkSelectionKey counts only if it switches between
// stroke and no stroke. A new dash arriving while another is held is ignored; one arriving while
// there is no stroke is taken.
bool StrokeStyleModel::appliesTo(const QVariantMap &action, const DashStyle::PatternArray &value) const
{
    const bool unconditional = m_context.selection.hasSelection() || !action.value(ToolStyleDefaults::checkSelectionKey).toBool();
    return unconditional || value.has_value() != m_pattern.has_value();
}

void StrokeStyleModel::setDefaults(const QVariantMap &action, int paletteState)
{
    if (action.contains(ToolStyleDefaults::patternArrayKey)) {
        const QVariant value = action.value(ToolStyleDefaults::patternArrayKey);
        if (const auto pattern = ToolStyleDefaults::patternFrom(value); pattern && appliesTo(action, *pattern))
            m_context.defaults.store(paletteState, ToolStyleDefaults::patternArrayKey, value);
    }
    if (action.contains(ToolStyleDefaults::strokeEndpointsKey))
        m_context.defaults.store(paletteState, ToolStyleDefaults::strokeEndpointsKey,
                         action.value(ToolStyleDefaults::strokeEndpointsKey));
}

void StrokeStyleModel::setPropertyValues(const QVariantMap &values)
{
    if (values.contains(ToolStyleDefaults::patternArrayKey))
        if (const auto pattern = ToolStyleDefaults::patternFrom(values.value(ToolStyleDefaults::patternArrayKey));
            pattern && appliesTo(values, *pattern))
            setPatternArray(*pattern);
    if (values.contains(ToolStyleDefaults::strokeEndpointsKey))
        setStrokeEndpoints(values.value(ToolStyleDefaults::strokeEndpointsKey).toStringList());
}

void StrokeStyleModel::choose(int tag)
{
    if (tag >= 10 && tag < 30) {
        const bool atStart = tag < 20;
        // Both names are sent, the untouched end from its index: with m_end 2, tag 13 gives the
        // names at 3 and 2.
        const QStringList endpoints{LineEnds::nameAt(atStart ? tag - 10 : m_start),
                                    LineEnds::nameAt(atStart ? m_end : tag - 20)};
        m_context.setStyle(StyleProperties::strokeEndpoints(), std::optional(endpoints));
        return;
    }
    if (tag < 0 || tag > DashStyle::lastStyle)
        return;
    // Stays empty when the width need not change: a dash turns 0.5 into 1 but leaves 3.
    std::optional<double> width;
    DashStyle::PatternArray pattern;
    if (tag == DashStyle::noStroke) {
        width = 0;
    } else {
        pattern = DashStyle::patternArrayFromStyle(tag);
        // A dash needs a line at least a point wide to show.
        if (!(m_context.commands.shownValue(StyleProperties::strokeWidth()).value_or(1) > 1))
            width = 1;
    }
    m_context.commands.groupSteps([&] {
        if (width) {
            // The width is posted with the check flag. Without a selection setStyle() would post
            // it again without the flag, so it runs only when something is selected.
            m_context.post({{ToolStyleDefaults::strokeWidthKey, *width}, {ToolStyleDefaults::checkSelectionKey, true}});
            if (m_context.selection.hasSelection())
                m_context.setStyle(StyleProperties::strokeWidth(), width);
        }
        m_context.setStyle(StyleProperties::patternArray(), pattern);
    });
}

#include "moc_StrokeStyleModel.cpp"
