#pragma once

#include <QBPDFKit/support/Range.h>

#include <QtGlobal>
#include <memory>

class MouseDispatch;
class RZPDFImprint;

// Jumps from other windows (the annotations list, text correction) to a page object: the page is
// shown and the object selected, or a range of its text selected in its open editor. Widget-free:
// it works through the view's PageViewContext. Main thread.
class ObjectNavigation
{
public:
    explicit ObjectNavigation(MouseDispatch &dispatch) : m_dispatch(dispatch) { }

    // Shows page `page` (from 0) and selects the object with the selection tool.
    void goToObject(qsizetype page, const std::shared_ptr<RZPDFImprint> &imprint);
    // Shows the page and selects the object; a text object's editor opens with `chars` of its
    // text selected. With `open`, a text box keeps the selection tool and any other object gets
    // the text selection tool, so that a form field can be typed into at once.
    void goToText(qsizetype page, qbpdf::Range chars, const std::shared_ptr<RZPDFImprint> &imprint, bool open);

private:
    // The page text's selection goes, and any open editor is closed.
    void clearSelections();

    MouseDispatch &m_dispatch;
};
