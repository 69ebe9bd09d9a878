#pragma once

#include "model/view/tools/ToolDescriptor.h"
#include "services/pageview/CursorRects.h"

#include <QList>
#include <QRectF>
#include <memory>
#include <optional>

class QBPDFPage;
class RZPDFImprint;
class RZPDFPage;

// What the page view knows when it rebuilds its cursor rectangles. Rectangles named "page" are
// in the first page in view's own space; the others in view coordinates (page units).
struct CursorState
{
    // The palette state: the tool whose cursor rule and cursor apply.
    int paletteState = 1;
    bool secondPane = false;
    QRectF bounds;
    QRectF visibleRect;
    // The view rectangle of the first page in view.
    QRectF pageRect;
    double scale = 1;
    Qt::KeyboardModifiers modifiers;
    Qt::MouseButtons pressedButtons;

    // The rectangle tool's region (page) and the bounds of the last selected object (page).
    bool draggingSelectionRect = false;
    std::optional<QRectF> selectionRect;
    std::optional<QRectF> lastSelectedBounds;
    // The editing page, whose text and links the text tools follow.
    std::shared_ptr<RZPDFPage> editingPage;
    bool useDetectedLinks = false;
    bool highlightWithinText = false;
    // A text box is being drawn out.
    bool creatingItem = false;
    // The fine selection's object (page).
    std::optional<QRectF> fineSelectionBounds;
    // A control point is being dragged.
    bool draggingControlPoint = false;
    // The selected objects that register their own handle cursors: the whole selection with
    // the edit tool, else the selected objects of the tool's kind.
    QList<std::shared_ptr<RZPDFImprint>> selectedObjects;
};

// Which cursor the page view shows over which of its parts, by the cursor rule and cursor of the
// tool in use: handles and the region with the rectangle tool, text lines and links with the
// text tools (one rectangle per line, up to three for a line that holds a detected address),
// hands and zooms, and the selected objects' handles otherwise. Widget-free: the view turns the
// list into Qt cursors.
class CursorPolicy
{
public:
    struct Result
    {
        CursorRects rects;
        // The editing page's text is not prepared yet: prepare it, then rebuild.
        bool needsSelectionPreparation = false;
    };
    // A text line's rectangle grows by this much on every side, so the I-beam shows a little
    // beside and between lines.
    static constexpr double kLineMargin = 5;
    // The region's grab area keeps clear of its edges by this much.
    static constexpr double kGrabInset = 3;

    static Result resetCursorRects(const CursorState &state);
    // Readies the page's text and links for the text cursors; the view then rebuilds.
    static void computeSelectables(QBPDFPage &page);

private:
    // The tool's own cursor over `rect`, when it has one.
    static void addShape(const ToolDescriptor::Cursor &cursor, const QRectF &rect, CursorRects &rects);
    static void rectangleTool(const CursorState &state, const ToolDescriptor::Cursor &cursor, CursorRects &rects);
    static bool textTool(const CursorState &state, const ToolDescriptor::Cursor &cursor, CursorRects &rects);
    static void handTool(const CursorState &state, const ToolDescriptor::Cursor &cursor, CursorRects &rects);
    // The selected objects' handles; where the tool's rule does not hold (a second pane), the
    // pane refuses it.
    static void otherTools(const CursorState &state, const ToolDescriptor::Cursor &cursor, bool ruleHolds,
                           CursorRects &rects);
};
