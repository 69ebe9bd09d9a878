#pragma once

#include "model/view/editing/BandTracker.h"
#include "model/view/editing/CreateTracker.h"
#include "model/view/editing/MoveResizeTracker.h"
#include "model/view/editing/ObjectClickTracker.h"
#include "model/view/editing/ObjectSelection.h"
#include "model/view/editing/SnapEngine.h"
#include "model/view/editing/TextMarkup.h"
#include "model/view/editing/TextSelection.h"
#include "model/view/editing/TextTracker.h"
#include "model/view/editing/ToolState.h"

#include <QObject>
#include <QPointF>
#include <functional>
#include <optional>

class PageViewContext;
class RZPDFPage;
struct PointerEvent;

// Turns the page view's presses, drags and releases into the calls of the tool trackers: a press
// tries the current tool and the page object under the pointer in a fixed order, drags go to the
// tracker the press started, and the release commits (undo steps with their names, duplicates,
// new objects, rubber-band selections). Owns the selections and the tool state the trackers
// share. Points arrive in view space; the page under a press becomes the first page in view and
// the trackers work in its page space. Main thread.
class MouseDispatch : public QObject
{
    Q_OBJECT

public:
    explicit MouseDispatch(PageViewContext &context, QObject *parent = nullptr);

    void mouseDown(const PointerEvent &event);
    void mouseDragged(const PointerEvent &event);
    // Ignored without a recorded press.
    void mouseUp(const PointerEvent &event);
    // Hover with no button held; none when the pointer left the view.
    void mouseMoved(const PointerEvent *event);

    ObjectSelection &selection() { return m_selection; }
    const ObjectSelection &selection() const { return m_selection; }
    TextSelection &textSelection() { return m_textSelection; }
    const TextSelection &textSelection() const { return m_textSelection; }
    ToolState &toolState() { return m_tool; }
    const ToolState &toolState() const { return m_tool; }
    const BandTracker &band() const { return m_band; }
    // An arrow key with no object selected moves the rubber band by a unit (ten with Shift);
    // false when there is no band to move.
    bool nudgeSelectionRect(float x, float y);
    const CreateTracker &creation() const { return m_create; }
    CreateTracker &creation() { return m_create; }
    const MoveResizeTracker &moveTracker() const { return m_move; }
    SnapEngine &snap() { return m_snap; }
    const SnapEngine &snap() const { return m_snap; }
    ObjectClickTracker &clicks() { return m_clicks; }
    // What the highlighter makes of the text it selects, and in what colour (until a highlight
    // menu's item is chosen: the default highlight colour).
    TextMarkup::Kind markupKind() const { return m_markupKind; }
    void setMarkupKind(TextMarkup::Kind kind) { m_markupKind = kind; }
    void setMarkupColor(const QBPDFColor &color) { m_markupColor = color; }
    bool mouseButtonIsDown() const { return m_mouseButtonIsDown; }
    // The highlighter marks text under the press rather than drawing freely.
    bool highlightWithinText() const { return m_highlightWithinText; }
    // The selected objects of the current tool's kind (none for tools without a kind).
    ObjectSelection::Items imprintsMatchingPaletteState() const;
    PageViewContext &context() const { return m_context; }
    // The page the object selection, the band and new objects live on.
    qsizetype editingPage() const;
    // The objects the rubber band being drawn would select.
    ObjectSelection::Items bandSelection() const;
    // The text selection counts only with the text tools.
    bool hasTextSelection() const;

    // Tool changes that also clear: setPaletteItem empties the object selection; the edit tool
    // keeps it and drops the text selection.
    void setPaletteItem(int state);
    void setPaletteItemSelects();
    // An object a creation tool left unfinished goes onto the page as it stands.
    void releaseNewCreateItemIfNeeded();
    // The rectangle drawn with the rectangle tool goes (its page was cropped to it, say).
    void dropSelectionRect();
    // The document is read again: the selections, the band and an unfinished object go, so
    // nothing acts on an object of the version dropped. The tool stays chosen.
    void forgetObjects();
    // The highlighter's release over selected text, and the highlight colour buttons: the markup
    // (in the default highlight colour) replaces the one made from the same selection before.
    void markTextSelection();
    // A link to an empty address over the selected objects or, without them, over the selected
    // text of its first page: its target sheet asks first, then it joins the page as one step
    // named `actionName` and is selected with the selection tool. False when there is nothing
    // to link or the document's annotations may not be changed.
    bool addLinkFromSelection(const QString &actionName);
    // Asked after an object is made: a locked tool stays chosen instead of going back to the
    // edit tool.
    void setToolLockedQuery(std::function<bool()> query) { m_toolLocked = std::move(query); }
    // Gives a tool's new object, as it is made, the style the user chose for the tool (its
    // palette state); without one the object keeps the style it is made with.
    using Styler = std::function<void(RZPDFImprint &imprint, int paletteState)>;
    void setNewObjectStyler(Styler styler) { m_styleNewObject = std::move(styler); }

signals:
    // A press and release made or took away the rectangle tool's rectangle.
    void selectionRectChanged();

private:
    void mouseDownInPage(const PointerEvent &event);
    // Press step for the tools that first look for an object of their own kind; true when one
    // was found.
    bool pressOnOwnKind(qsizetype page);
    void startCreating(qsizetype page, const PointerEvent &event);
    void mouseDraggedInPage(const PointerEvent &event);
    void mouseUpInPage(const PointerEvent &event);
    void finishCreating(qsizetype page, const PointerEvent &release);
    void commitBand(qsizetype page);
    bool pressIsOnText(qsizetype page) const;
    // Locks or unlocks the editing page's images as the settings say, once each time another
    // page becomes the editing page, so an unlock by hand holds while the user stays there.
    void lockImagesPreferentially(qsizetype page, RZPDFPage &onPage);
    // The tool clears what it does not work with.
    void toolChanged();

    PageViewContext &m_context;
    ObjectSelection m_selection;
    TextSelection m_textSelection;
    ToolState m_tool;
    SnapEngine m_snap;
    MoveResizeTracker m_move{m_selection, m_snap};
    CreateTracker m_create;
    TextTracker m_text{m_textSelection};
    BandTracker m_band;
    ObjectClickTracker m_clicks;
    TextMarkup::Kind m_markupKind = TextMarkup::Kind::highlight;
    std::optional<QBPDFColor> m_markupColor;
    std::function<bool()> m_toolLocked;
    Styler m_styleNewObject;

    bool m_mouseButtonIsDown = false;
    bool m_selectionRectAtPress = false;
    bool m_highlightWithinText = false;
    bool m_doToggle = false;
    qsizetype m_lastPageStartingCache = -1; // the page whose images were last locked
    // The press went to an object's own editor: drags and the release do nothing more.
    bool m_pressHandedOver = false;
    // The last markup came from the selection the next Shift-release extends.
    bool m_stackedSelectionHighlight = false;
    ObjectSelection::Items m_previouslySelected;
    QPointF m_downMouse;
    QPointF m_lastMouse;
    QPointF m_downWindowPoint;
    QPointF m_lastWindowPoint;
};
