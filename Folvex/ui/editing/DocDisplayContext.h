#pragma once

#include "model/view/editing/PageViewContext.h"

#include <QPointer>
#include <QRect>

#include <functional>

class InPlaceEditor;
class SignaturePadSheet;
class SoundPlayerPanel;
class RZPDFDocDisplay;

// The mouse tools' view of the on-screen page view: its layout and zoom, its repainting,
// scrolling and zooming, the user's editing preferences, dialogs for links, notes and
// refusals, and the in-place editors of page objects. Main thread.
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
    void openLinkedFile(const QString &path, const std::shared_ptr<QBPDFDestination> &destination) override;
    void showMessage(const QString &message) override;
    // While the preference says so, in the window's own page view of a document that may be
    // changed, a page that looks like a scan without text is recognised; a page not judged yet
    // is judged off the main thread and recognised when the answer comes.
    bool recognizesInsteadOfSelecting(qsizetype index) override;
    void goToPage(qsizetype index, std::optional<double> top = std::nullopt) override;
    void showPageInSplit(qsizetype index) override;
    void showNote(const std::shared_ptr<RZPDFImprint> &note) override;
    void playSound(const std::shared_ptr<RZPDFImprint> &sound) override;
    void assignViews(const std::shared_ptr<RZPDFImprint> &imprint, qsizetype index, QPointF pagePoint,
                     const PointerEvent &event) override;
    bool editNewObject(const std::shared_ptr<RZPDFImprint> &imprint) override;
    void editSubmitButton(const std::shared_ptr<RZPDFImprint> &button) override;
    void selectRangeInEditor(qbpdf::Range chars) override;
    bool hasFirstResponder(const RZPDFImprint &imprint) const override;
    void setImprintFocus(const std::shared_ptr<RZPDFImprint> &imprint) override;
    // Where the focus goes on screen.
    void setFocusHandler(std::function<void(const std::shared_ptr<RZPDFImprint> &)> handler)
    {
        m_focusHandler = std::move(handler);
    }
    // Where a Control-click's context menu opens (at a point of the screen).
    void setContextMenuHandler(std::function<void(const QPoint &globalPosition)> handler)
    {
        m_contextMenuHandler = std::move(handler);
    }
    void showContextMenu(QPointF viewPoint) override;
    void resignViews() override;
    FieldEvents *fieldEvents() override;
    InPlaceEditor &inPlaceEditor() const { return *m_editor; }
    // The view's grid and snapping switches (View menu), which the settings hand on. Guide
    // snapping starts as the user default "Snap to Guides" says; the others start off.
    struct GridSwitches
    {
        bool viewGrid = false;
        bool snapToGrid = false;
        bool snapToGuides = true;
    };
    const GridSwitches &gridSwitches() const { return m_grid; }
    void setGridSwitches(const GridSwitches &switches) { m_grid = switches; }

private:
    // A press on an unsigned signature field: the pad to write the signature on, beside the press.
    void writeSignature(const std::shared_ptr<RZPDFImprint> &field, QPointF viewPoint);
    // After the pad's Sign: the signing sheet, whose Sign saves signed.
    void signField(const RZPDFImprint &field);
    RZPDFDocDisplay &m_display;
    Repaint m_repaint;
    qsizetype m_firstPage = 0;
    InPlaceEditor *m_editor;
    std::function<void(const std::shared_ptr<RZPDFImprint> &)> m_focusHandler;
    std::function<void(const QPoint &globalPosition)> m_contextMenuHandler;
    QPointer<SignaturePadSheet> m_signaturePad;
    QPointer<SoundPlayerPanel> m_soundPlayer;
    GridSwitches m_grid;
};
