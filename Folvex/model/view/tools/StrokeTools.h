#pragma once

#include <QPointF>
#include <memory>

class RZPDFImprint;
class RZPDFPage;

// The objects the stroke tools make at the press point, marked as being created and not yet on
// the page: a scribble or highlighter stroke starting at the point, an empty polygon, and the
// built-in shapes drawn in a box of no size at the point.
class StrokeTools
{
public:
    static std::shared_ptr<RZPDFImprint> scribble(const std::shared_ptr<RZPDFPage> &page, QPointF start);
    static std::shared_ptr<RZPDFImprint> highlight(const std::shared_ptr<RZPDFPage> &page, QPointF start);
    static std::shared_ptr<RZPDFImprint> polygon(const std::shared_ptr<RZPDFPage> &page, QPointF start);
    static std::shared_ptr<RZPDFImprint> rectangle(const std::shared_ptr<RZPDFPage> &page, QPointF start);
    static std::shared_ptr<RZPDFImprint> circle(const std::shared_ptr<RZPDFPage> &page, QPointF start);
    static std::shared_ptr<RZPDFImprint> roundedRectangle(const std::shared_ptr<RZPDFPage> &page, QPointF start);
};
