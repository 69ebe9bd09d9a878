#pragma once

#include <QObject>
#include <QPointF>

class LookUpPanel;
class RZPDFDocDisplay;

// "Look Up" in the page view: the word under the pointer on whichever page it lies is shown in
// the look-up panel. The view's pages stay as they are: the page in view, the page the tools
// work on and the scroll position do not follow the look-up. Over a widget inside the view, off
// the pages or over no word of two characters or more, nothing happens. Main thread.
class PageViewLookUp : public QObject
{
    Q_OBJECT
public:
    explicit PageViewLookUp(RZPDFDocDisplay &display);

    // Looks up the word at the viewport point; false when there is none to show.
    bool lookUpAt(QPointF viewportPoint);
    const LookUpPanel &panel() const { return *m_panel; }

private:
    RZPDFDocDisplay &m_display;
    LookUpPanel *m_panel;
};
