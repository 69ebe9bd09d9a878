#pragma once

#include "model/view/editing/PageViewContext.h"

#include <QRect>

#include <functional>

class RZPDFDocDisplay;

// The mouse tools' view of the on-screen page view: its layout and zoom, its repainting,
// scrolling and zooming, the user's editing preferences, and dialogs for links and refusals.
// Main thread.
class DocDisplayContext : public PageViewContext
{
public:
    // Redraws a part of the viewport (all of it for an empty rectangle) through the selection
    // layer over the pages, which the pages under it are redrawn with.
    using Repaint = std::function<void(const QRect &viewportRect)>;
    DocDisplayContext(RZPDFDocDisplay &display, Repaint repaint);

    std::shared_ptr<RZPDFDocument> document() const override;
    QRectF viewRectForPage(qsizetype index) const override;
    bool isContinuous() const override;
    qsizetype pageAtViewPoint(QPointF viewPoint) const override;
    float scale() const override;
    qsizetype firstPageInView() const override { return m_firstPage; }
    void setFirstPageInView(qsizetype index) override { m_firstPage = index; }
    EditingSettings settings() const override;
    void setNeedsDisplayInPageRect(qsizetype index, const QRectF &rect) override;
    void setNeedsDisplay() override;
    void scrollBy(QPointF delta) override;
    void zoomIn() override;
    void zoomOut() override;
    void zoomToRect(const QRectF &rect) override;
    void offerToOpenURL(const QUrl &url) override;
    void showMessage(const QString &message) override;

private:
    RZPDFDocDisplay &m_display;
    Repaint m_repaint;
    qsizetype m_firstPage = 0;
};
