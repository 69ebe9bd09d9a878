#pragma once

#include <QMetaType>
#include <QRectF>
#include <memory>
#include <optional>

class RZPDFImprint;
class RZPDFPage;

// What a pages-changed report knows of the change: the page, the page object on it, the
// object's new and previous rectangles, and whether an edit of it ended. A report that knows
// none of them (pages added, removed or redrawn) names no page.
struct PageChange
{
    std::shared_ptr<RZPDFPage> page;
    std::shared_ptr<RZPDFImprint> imprint;
    std::optional<QRectF> rect;
    std::optional<QRectF> prevRect;
    bool endEditing = false;
};
Q_DECLARE_METATYPE(PageChange)
