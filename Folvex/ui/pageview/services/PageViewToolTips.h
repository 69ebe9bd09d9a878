#pragma once

#include "services/pageview/AnnotationToolTips.h"

#include <QObject>

class RZPDFDocDisplay;

// The annotations' tool tips over the page view: when the pointer rests, the tip of the
// annotation under it. The tips are built for the pages in sight, again when those pages or
// their places in the view change. Main thread.
class PageViewToolTips : public QObject
{
    Q_OBJECT
public:
    explicit PageViewToolTips(RZPDFDocDisplay &display);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The tip at a point of view space; empty for none.
    AnnotationToolTips::ToolTip toolTipAt(QPointF viewPoint);

    RZPDFDocDisplay &m_display;
    AnnotationToolTips m_toolTips;
    // Where the pages of the last build lay in the view.
    QList<QRectF> m_pageRects;
};
