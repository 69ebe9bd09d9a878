/*
 * Adapts an RZPDFDocDisplay to PageViewSeam, so that paging, zooming and view settings can be used
 * without naming the concrete view, which is just forward-declared here.
 */
#pragma once

#include "ui/window/PageViewSeam.h"

#include <QMetaObject>
#include <array>

class RZPDFDocDisplay;

// The seam over the page view.
class DocDisplaySeam : public PageViewSeam
{
public:
    explicit DocDisplaySeam(RZPDFDocDisplay *view);
    ~DocDisplaySeam() override;

    QWidget *widget() override;
    qint64 pageCount() const override;
    qint64 currentPage() const override;
    void goToPage(qint64 index) override;
    void pageDown() override;
    void pageUp() override;
    double zoom() const override;
    void setZoom(double zoom) override;
    ViewSettings viewSettings() const override;
    void applyViewSettings(const ViewSettings &settings) override;
    void setCurrentPageObserver(std::function<void(qint64)> observer) override;

private:
    RZPDFDocDisplay *m_view;
    std::function<void(qint64)> m_observer;
    // Starts at -1, a value that no page index counted from zero can equal.
    qint64 m_lastPage = -1;
    std::array<QMetaObject::Connection, 3> m_connections;
};
