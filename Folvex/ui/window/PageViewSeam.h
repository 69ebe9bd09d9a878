#pragma once

#include "model/view/ViewSettings.h"

#include <QtGlobal>
#include <functional>

class QWidget;

// What the document window needs of a page view: the page in view, the page count, going to a
// page, the zoom, and the view settings a document keeps between openings. The window knows the page view only through this, so that any page view
// widget can sit in it. Main thread.
class PageViewSeam
{
public:
    virtual ~PageViewSeam() = default;

    virtual QWidget *widget() = 0;
    virtual qint64 pageCount() const = 0;
    // The first page in view, from 0 (0 for an empty document).
    virtual qint64 currentPage() const = 0;
    // Shows the page; an index past the end shows the last page.
    virtual void goToPage(qint64 index) = 0;
    // Page Down and Page Up: on toward the end or back toward the start, never past either.
    virtual void pageDown() = 0;
    virtual void pageUp() = 0;
    virtual double zoom() const = 0;
    virtual void setZoom(double zoom) = 0;
    virtual ViewSettings viewSettings() const = 0;
    // Shows the pages as the settings say (a start page past the end shows the last page).
    virtual void applyViewSettings(const ViewSettings &settings) = 0;
    // Called with the new first page in view whenever it changes.
    virtual void setCurrentPageObserver(std::function<void(qint64)> observer) = 0;
};
