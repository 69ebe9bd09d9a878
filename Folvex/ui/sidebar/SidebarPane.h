#pragma once

#include <QString>
#include <memory>

class ObjectEditCommands;
class QWidget;
class RZPDFBackgroundPageRenderer;
class RZPDFDocDisplay;
class RZPDFDocument;

// What a sidebar pane works with: its window's document, the window's page view, the
// page-image service and the page view's object commands. All outlive the pane's attachment.
struct SidebarContext
{
    std::shared_ptr<RZPDFDocument> document;
    RZPDFDocDisplay *pageView = nullptr;
    RZPDFBackgroundPageRenderer *pageImages = nullptr;
    // The page view's commands on page objects, for panes that change them.
    ObjectEditCommands *objects = nullptr;
};

// One pane of the document window's sidebar. The sidebar makes it from its row in the pane
// registry, shows its widget, hands it the window's context once the window has one (attach)
// and takes it back before the window goes (detach). Main thread.
class SidebarPane
{
public:
    virtual ~SidebarPane() = default;

    // The pane's name, as its tab and its menu item show it.
    virtual QString title() const = 0;
    // The pane's widget; the sidebar asks once and takes it in.
    virtual QWidget *widget() = 0;
    virtual void attach(const SidebarContext &context) = 0;
    virtual void detach() = 0;
};
