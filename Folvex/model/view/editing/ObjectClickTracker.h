#pragma once

#include "model/view/editing/ObjectSelection.h"

#include <QPointF>
#include <memory>

class PageViewContext;
class RZPDFImprint;
struct PointerEvent;

// What a click on a page object does besides selecting it. With the text and forms tool a form
// field takes the keyboard focus, and a link, a note or a button takes over the mouse until the
// release, which follows the link, shows the note or ticks the check box or radio button while
// the pointer is still on it. With the edit tool
// a click on a text box that was already selected opens its in-place editor, and a double click
// on an image of the page content turns it into a picture object first. Points are in page
// space of the page pressed. Main thread.
class ObjectClickTracker
{
public:
    using Items = ObjectSelection::Items;

    // A press with the text and forms tool: true when a form field took the click, so that no
    // text selection starts. A refused field (the document may not be filled in) says so and
    // lets the click select text.
    bool textToolPress(PageViewContext &context, qsizetype page, QPointF point, const PointerEvent &event);
    // A link, note or button took over the mouse at the press: drags go nowhere else.
    bool hasMouseItem() const { return m_mouseItem != nullptr; }
    // The release that ends such a press.
    void releaseMouseItem(PageViewContext &context, QPointF point, bool alternate);
    // The form field with the keyboard focus.
    std::shared_ptr<RZPDFImprint> focus() const { return m_focus.lock(); }
    void clearFocus(PageViewContext &context);
    // A check box turns to its other state, a radio button on, every widget of its name following
    // it (the others of a radio group turn off); the document is marked edited. False when nothing
    // changed: other objects, push buttons, a checked radio button, a form that may not be filled in.
    static bool toggleButton(PageViewContext &context, RZPDFImprint &button);
    // A click on a button: a check box or radio button toggles, then the button's activation
    // action runs. False when neither happened.
    static bool activateButton(PageViewContext &context, const std::shared_ptr<RZPDFImprint> &button);

    // A press on `hit` that may open its editor at once: a text box selected before the press.
    // True when it did.
    bool editOnPress(PageViewContext &context, qsizetype page, QPointF point, const PointerEvent &event,
                     const std::shared_ptr<RZPDFImprint> &hit, const Items &previouslySelected);
    // A plain click with the edit tool on what lies under `point`: a text box selected before
    // the press opens its editor; a double click shows a note, or opens any other object's
    // editor, an image of the page content becoming a picture object first (one undo step).
    void editToolClick(PageViewContext &context, qsizetype page, QPointF point, const PointerEvent &event,
                       const Items &previouslySelected, ObjectSelection &selection);

private:
    void followLink(PageViewContext &context, const RZPDFImprint &link, bool alternate);

    std::shared_ptr<RZPDFImprint> m_mouseItem;
    std::weak_ptr<RZPDFImprint> m_focus;
};
