#pragma once

#include <QObject>

// The page view's current tool as one number (the palette state) and the questions every mouse,
// cursor, selection and drawing rule asks of it. Changing the tool reports it once per real
// change; what a change clears (selections, the rectangle) is the owner's business, through
// the aboutToChange and changed signals. Main thread.
class ToolState : public QObject
{
    Q_OBJECT

public:
    // The palette states the page view knows; any other value matches no predicate.
    enum Palette : int {
        edit = 1,
        selectText = 3,
        selectRect = 4,
        highlighter = 5,
        measurement = 6,
        hand = 7,
        formTextField = 10,
        formSubmit = 16,
        textImprint = 20,
        note = 21,
        urlLink = 22,
        freeText = 24,
        cloud = 25,
        fileAttachment = 26,
        sound = 27,
        polygon = 98,
        scribble = 99,
        rectangleShape = 100,
        circleShape = 101,
        line = 102,
        roundedRectangleShape = 103,
        callout = 104,
        selectFine = 1001,
    };

    explicit ToolState(QObject *parent = nullptr) : QObject(parent) { }

    int paletteState() const { return m_paletteState; }
    // Stores the state; posts toolChanged only when it differs from the current one.
    void setPaletteState(int state);
    void savePaletteState() { m_savedPaletteState = m_paletteState; }
    // Goes back to the saved state (nothing when none was saved) and forgets it.
    void restorePaletteState();

    // The editing bar's tool group for a palette state: 4 form fields, 2 markup, 3 shapes, else 0.
    static int toolStateFromPaletteState(int state);

    bool paletteItemSelects() const { return m_paletteState == edit; }
    bool paletteItemSelectsFine() const { return m_paletteState == selectFine; }
    bool paletteItemFillsFormAndSelectsText() const { return m_paletteState == selectText; }
    bool paletteItemSelectsRect() const { return m_paletteState == selectRect; }
    bool paletteItemHighlightsText() const { return m_paletteState == highlighter; }
    bool paletteItemMeasures() const { return m_paletteState == measurement; }
    bool paletteItemIsHand() const { return m_paletteState == hand; }
    bool paletteItemIsFormTool() const { return m_paletteState >= formTextField && m_paletteState <= formSubmit; }
    bool paletteItemIsTextTool() const { return m_paletteState == textImprint; }
    bool paletteItemIsScribbleTool() const { return m_paletteState == scribble; }
    bool paletteItemIsPolygonTool() const { return m_paletteState == polygon; }
    bool paletteItemIsShapeTool() const
    {
        return m_paletteState >= rectangleShape && m_paletteState <= roundedRectangleShape;
    }
    bool paletteItemIsCalloutTool() const { return m_paletteState == callout; }
    // The built-in shapes that are two-point lines.
    bool paletteItemIsLine() const { return m_paletteState == line; }
    // A tool that makes page objects: every state above 9, and the highlighter while it draws
    // freely (`highlightWithinText` off).
    bool paletteItemIsTool(bool highlightWithinText) const
    {
        return m_paletteState > 9 || (paletteItemHighlightsText() && !highlightWithinText);
    }
    // The tools whose objects are annotations (20, 21, 24 to 27, 98 to 104).
    bool willCreateAnnotation() const;
    // The text tools: text selection and the highlighter.
    bool selectsText() const { return paletteItemFillsFormAndSelectsText() || paletteItemHighlightsText(); }

signals:
    // Before and after every setPaletteState, also when the state stays.
    void aboutToChange(int oldState, int newState);
    void changed(int oldState, int newState);
    // Only for a real change: the editing bar's group and the new state.
    void toolChanged(int viewState, int menuState);

private:
    int m_paletteState = selectText;
    int m_savedPaletteState = 0;
};
