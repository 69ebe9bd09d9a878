#pragma once

#include "model/view/editing/PointerEvent.h"
#include "services/pageview/FineSelectionTool.h"
#include "ui/editing/DocDisplayContext.h"
#include "ui/editing/ScribbleSampling.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <memory>
#include <optional>

class MouseDispatch;
class PageMenuActions;
class PageObjectActions;
class PageViewCommands;
class QAction;
class QBPDFFile;
class PageViewContextMenu;
class QMouseEvent;
class ScribblePreview;
class RZPDFDocDisplay;
class SelectionOverlay;
class TextEditActions;

// Puts the mouse tools into a page view: its mouse events become presses, drags and releases of
// the mouse dispatch (or of the fine selection, with that tool), the selection is drawn over the
// pages, and the view's Edit and Tools commands and its context menu act on them. It also gives
// the view its cursors, annotation tool tips, keyboard focus on form fields, word look-up and
// accessible interface. Owned by the view. Main thread.
class PageViewEditing : public QObject
{
    Q_OBJECT
public:
    explicit PageViewEditing(RZPDFDocDisplay &display);
    ~PageViewEditing() override;

    MouseDispatch &dispatch() { return *m_dispatch; }
    PageViewCommands &commands() const { return *m_commands; }
    // Shows each selected file attachment's file in a preview of its own, or closes the
    // previews when some are open; with no attachment selected, toggles the library panel's
    // preview of its chosen cell (Space, while the view has the focus and either applies).
    void togglePreviewPanel();
    QAction *previewAttachmentsAction() const { return m_previewAttachments; }
    PageViewContextMenu &contextMenu() const { return *m_contextMenu; }
    DocDisplayContext &context() { return m_context; }
    PageObjectActions &objectActions() const { return *m_objectActions; }
    InPlaceEditor &inPlaceEditor() const { return m_context.inPlaceEditor(); }
    PageMenuActions &pageActions() const { return *m_pageActions; }
    TextEditActions &textActions() const { return *m_textActions; }

private:
    bool handle(QMouseEvent *event, QPointF viewPoint);
    bool handleFine(QMouseEvent *event, QPointF viewPoint);
    PointerEvent pointerEvent(QMouseEvent *event, QPointF viewPoint) const;
    void autoscroll(QPointF viewportPoint);
    // The layer that draws a free-hand stroke while the mouse is down, over its page.
    void showScribblePreview();
    void placeScribblePreview();
    void addPreviewAction();
    void addEditTextAction();
    // The files of the selected file attachments that hold one, in selection order.
    QList<std::shared_ptr<QBPDFFile>> selectedFileAttachments() const;

    RZPDFDocDisplay &m_display;
    DocDisplayContext m_context;
    std::unique_ptr<MouseDispatch> m_dispatch;
    FineSelectionTool m_fine;
    SelectionOverlay *m_overlay;
    PageObjectActions *m_objectActions;
    PageViewCommands *m_commands;
    QAction *m_previewAttachments = nullptr;
    QList<QPointer<QWidget>> m_previews;
    PageViewContextMenu *m_contextMenu;
    PageMenuActions *m_pageActions;
    TextEditActions *m_textActions;
    int m_clickCount = 0;
    // The pressure of the pen behind the mouse event being handled; 1 for a mouse.
    double m_pressure = 1;
    std::optional<ScribbleSampling> m_scribbleSampling;
    QPointer<ScribblePreview> m_scribblePreview;
};
