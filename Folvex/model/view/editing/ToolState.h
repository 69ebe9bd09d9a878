#pragma once

#include "model/view/tools/ToolRegistry.h"

#include <QObject>

// The page view's current tool as one number (the palette state) and the questions every mouse,
// cursor, selection and drawing rule asks of it, answered from the tool's row in the registry.
// Changing the tool reports it once per real change; what a change clears (selections, the
// rectangle) is the owner's business, through the aboutToChange and changed signals. Main thread.
class ToolState : public QObject
{
    Q_OBJECT

public:
    // The palette states of the built-in tools; a number no tool has matches no predicate.
    using enum ToolRegistry::BuiltIn;
    using Action = ToolDescriptor::Action;
    using Family = ToolDescriptor::Family;

    explicit ToolState(QObject *parent = nullptr) : QObject(parent) { }

    int paletteState() const { return m_paletteState; }
    // The current tool's row; none for a number no tool has.
    const ToolDescriptor *descriptor() const { return ToolRegistry::find(m_paletteState); }
    // Stores the state; posts toolChanged only when it differs from the current one.
    void setPaletteState(int state);
    void savePaletteState() { m_savedPaletteState = m_paletteState; }
    // Goes back to the saved state (nothing when none was saved) and forgets it.
    void restorePaletteState();

    // The editing bar's tool group for a palette state: 4 form fields, 2 markup, 3 shapes, else 0.
    static int toolStateFromPaletteState(int state);

    bool paletteItemSelects() const { return is(Action::selectObjects); }
    bool paletteItemSelectsFine() const { return is(Action::selectFine); }
    bool paletteItemFillsFormAndSelectsText() const { return is(Action::selectTextAndFillForms); }
    bool paletteItemSelectsRect() const { return is(Action::selectRect); }
    bool paletteItemHighlightsText() const { return is(Action::highlightText); }
    bool paletteItemMeasures() const { return is(Action::measure); }
    bool paletteItemIsHand() const { return is(Action::hand); }
    bool paletteItemIsFormTool() const { return is(Family::formField); }
    bool paletteItemIsTextTool() const { return is(Family::text); }
    bool paletteItemIsScribbleTool() const { return is(Family::scribble); }
    bool paletteItemIsPolygonTool() const { return is(Family::polygon); }
    bool paletteItemIsShapeTool() const { return is(Family::shape); }
    bool paletteItemIsCalloutTool() const { return is(Family::callout); }
    // The built-in shapes that are two-point lines.
    bool paletteItemIsLine() const;
    // A tool that makes page objects, and the highlighter while it draws freely
    // (`highlightWithinText` off).
    bool paletteItemIsTool(bool highlightWithinText) const
    {
        return is(Action::create) || (paletteItemHighlightsText() && !highlightWithinText);
    }
    // The tools whose objects are annotations.
    bool willCreateAnnotation() const;
    // The text tools: text selection and the highlighter.
    bool selectsText() const { return paletteItemFillsFormAndSelectsText() || paletteItemHighlightsText(); }
    // The object is of the kind the current tool makes and acts on.
    bool matches(const RZPDFImprint &imprint) const;

signals:
    // Before and after every setPaletteState, also when the state stays.
    void aboutToChange(int oldState, int newState);
    void changed(int oldState, int newState);
    // Only for a real change: the editing bar's group and the new state.
    void toolChanged(int viewState, int menuState);

private:
    bool is(Action action) const;
    bool is(Family family) const;

    int m_paletteState = selectText;
    int m_savedPaletteState = 0;
};
