#pragma once

#include "model/view/PageArrayChange.h"

#include <QList>
#include <QRectF>
#include <optional>

class RZPDFDocument;

// Whole-page commands of the page view and the command-line driver: quarter turns and crops,
// each one step of the document's undo history. Widget-free. Main thread.
class PageCommands
{
public:
    static constexpr qint64 left = 90;
    static constexpr qint64 right = -90;

    // Turns the pages at `indices` counter-clockwise by `degrees` (a multiple of 90) with their
    // objects. The undo step turns them back by the negated angle and registers the turn again
    // as its redo. None on success, else why nothing was turned.
    static std::optional<QString> rotatePages(RZPDFDocument &document, const QList<qsizetype> &indices, qint64 degrees);

    // Crops the pages `first` ..< `first + count` to `rect` (page space, intersected with each
    // page's own bounds) as one replacement of the page array: each cropped page is a copy whose
    // crop box is the area, with the objects that meet the area (form fields keep their names).
    // Pages the rectangle misses stay as they are; when it misses them all nothing changes and
    // the message says so.
    static std::optional<QString> cropPages(RZPDFDocument &document, qsizetype first, qsizetype count,
                                            const QRectF &rect,
                                            const std::shared_ptr<PageArrayChange::View> &view = nullptr);
};
