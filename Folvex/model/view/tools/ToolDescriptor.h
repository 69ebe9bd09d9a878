#pragma once

#include "model/imprints/RZCursorTable.h"

#include <QList>
#include <QPointF>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class RZPDFImprint;
class RZPDFPage;

// One tool of the page view as data: its palette number (stored in settings, used by scripts and
// menus), what its menu item shows, the cursor it shows over a page, what a press with it does,
// how it makes its page object and which page objects are of its kind. The tool state, the mouse
// dispatch, the creation of objects, the cursor rules and the view's tool actions read it, so a
// tool is a row of data rather than a case in each of them.
struct ToolDescriptor
{
    // What a press with the tool does first.
    enum class Action { selectObjects, selectTextAndFillForms, selectRect, highlightText, measure, hand, selectFine, create };
    // What the tool makes; the editing bar groups the families.
    enum class Family { none, formField, text, markup, scribble, polygon, shape, callout };
    // How the drags after the press grow the object it made.
    enum class Drawing {
        // The opposite corner follows the pointer; Shift makes a square.
        box,
        // The end point follows the pointer; Shift keeps the line level, upright or at 45°.
        line,
        // Each step adds a segment.
        freeHand,
        // Each press adds a vertex; the object stays under creation until it closes.
        polygon,
    };
    // How the cursor rules cover the page view.
    enum class CursorRule {
        // The selected objects of the tool's kind show their handle cursors.
        objects,
        // The rectangle tool's region with its handles.
        region,
        // I-beams over the text lines, hands over links.
        text,
        // An I-beam where a text box can start, a crosshair while one is drawn out.
        textBox,
        // Open and closed hands, zooms with Option.
        hand,
        // The fine selection's object and its handles.
        fine,
    };
    using CursorShape = std::variant<Qt::CursorShape, RZCursorTable::Cursor>;
    struct Cursor
    {
        CursorRule rule = CursorRule::objects;
        // The tool's own cursor over the view, where nothing smaller is registered.
        std::optional<CursorShape> shape = {};
        // The rule holds in a split's second pane too; otherwise that pane refuses the tool.
        bool inSecondPane = false;
    };
    // Makes the tool's object at a point of a page, not yet added to it; none when it makes none.
    using Factory = std::function<std::shared_ptr<RZPDFImprint>(const std::shared_ptr<RZPDFPage> &page, QPointF start)>;
    // Finishes the tool's object at the release in place of the default sizing; `drawn` is
    // false when the drag was too small to size it. Answers the objects made with it that join
    // the page after it, in the same step (a check box's label).
    using Finisher = std::function<QList<std::shared_ptr<RZPDFImprint>>(RZPDFImprint &imprint, bool drawn)>;
    // Whether a page object is of the kind the tool makes and acts on.
    using Matcher = std::function<bool(const RZPDFImprint &imprint)>;

    int number = 0;
    // What the tool's menu item shows (translated in the context "ToolRegistry"); empty for a
    // tool without one.
    const char *label = "";
    const char *shortcut = "";
    Action action = Action::create;
    Family family = Family::none;
    Drawing drawing = Drawing::box;
    // Its objects are annotations, which a document may allow when it forbids other changes.
    bool makesAnnotation = false;
    Cursor cursor = {};
    // None for a tool that makes nothing.
    Factory factory = {};
    // None for a tool whose objects take the default size when clicked.
    Finisher finisher = {};
    // None for a tool that acts on no objects of its own.
    Matcher matcher = {};

    // The editing bar's group: 4 form fields, 2 text and markup, 3 shapes, else 0.
    int editingBarGroup() const;
    bool matches(const RZPDFImprint &imprint) const { return matcher && matcher(imprint); }
};
