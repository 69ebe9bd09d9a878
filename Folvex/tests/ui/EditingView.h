#pragma once

#include "model/document/RZPDFDocument.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "ui/editing/PageViewEditing.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <memory>

// A page view with its editing, showing a document at 700 × 900: the window's page view without
// the window, for tests that click, type and drag on pages.
struct EditingView
{
    explicit EditingView(const std::shared_ptr<RZPDFDocument> &document)
    {
        display.resize(700, 900);
        display.setDocument(document);
        display.show();
    }
    // Where a point of page 1's space lies in the viewport.
    QPoint onViewport(QPointF inPage) const
    {
        return display.viewToViewport().map(display.layout().viewRectForPageNo(0).topLeft() + inPage).toPoint();
    }

    RZPDFBackgroundPageRenderer renderer;
    RZPDFDocDisplay display{renderer};
    PageViewEditing editing{display};
};
