/*
 * Declares the adapter between the page view interface and a PageScrollView, with the state it
 * needs to report page changes to one observer.
 */
#pragma once

#include "ui/window/PageViewSeam.h"

#include <QMetaObject>

class PageScrollView;

// The seam over the page column view.
class ColumnPageViewSeam : public PageViewSeam
{
public:
    explicit ColumnPageViewSeam(PageScrollView *view);
    ~ColumnPageViewSeam() override;

    QWidget *widget() override;
    qint64 pageCount() const override;
    qint64 currentPage() const override;
    void goToPage(qint64 index) override;
    void pageDown() override;
    void pageUp() override;
    double zoom() const override;
    void setZoom(double zoom) override;
    void setCurrentPageObserver(std::function<void(qint64)> observer) override;

private:
    // Not owned; the destructor leaves it alone.
    PageScrollView *m_view;
    std::function<void(qint64)> m_observer;
    qint64 m_lastPage = -1;
    // Kept for the destructor to disconnect, because the handler captures this.
    QMetaObject::Connection m_scrolled;
};
