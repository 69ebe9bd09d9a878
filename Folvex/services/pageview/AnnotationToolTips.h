#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>

class RZPDFPage;

// The tool tips of the annotations on the visible pages: an annotation that has a tool tip
// shows it over its note indicator when it has one, else over itself. Rectangles are in view
// coordinates. Main thread.
class AnnotationToolTips
{
public:
    struct ToolTip
    {
        QRectF rect;
        QString text;
    };
    // Where the view shows a page.
    using PageViewRect = std::function<QRectF(const RZPDFPage &)>;

    // Rebuilds the tips for the visible pages; without `force` nothing happens while the
    // visible pages are the ones of the last build. Answers whether it rebuilt.
    bool setupToolTips(const QList<std::shared_ptr<RZPDFPage>> &visiblePages, const PageViewRect &pageViewRect,
                       bool force);
    const QList<ToolTip> &toolTips() const { return m_toolTips; }

private:
    bool sameAsLast(const QList<std::shared_ptr<RZPDFPage>> &pages) const;

    QList<std::weak_ptr<RZPDFPage>> m_lastPages;
    QList<ToolTip> m_toolTips;
};
