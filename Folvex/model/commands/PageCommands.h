#pragma once

#include <QList>
#include <QRectF>
#include <optional>
#include <QString>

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
    // page's own bounds) as one undo step: each page's crop box becomes the area, the objects
    // that meet it stay on the same content (form fields keep their names) and the others go.
    // Pages the rectangle misses stay as they are; when it misses them all nothing changes and
    // the message says so.
    static std::optional<QString> cropPages(RZPDFDocument &document, qsizetype first, qsizetype count,
                                            const QRectF &rect);
};
