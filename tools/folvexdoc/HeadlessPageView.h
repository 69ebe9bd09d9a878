#pragma once

#include "model/view/ZoomModel.h"
#include "model/view/editing/InPlaceEditing.h"
#include "model/view/editing/PageViewContext.h"
#include "services/pageview/FormScriptBridge.h"

#include <QList>
#include <memory>

// The page view without a screen: pages one below the other, 10 units apart, zoomed by the page
// view's zoom rules (with no sight to fit a rectangle into); redrawing and scrolling do nothing.
// What the mouse tools need to run from the command line. What would show a dialog or go to a
// page prints a line instead ("open URL", "open file PATH", "message TEXT", "page N", "note
// TEXT"); the editors objects open are the page view's own (InPlaceEditing), typed into
// directly, and the form scripts they run are the page view's (FormScriptBridge), with
// scripting on and each calculation pass run at once.
class HeadlessPageView : public PageViewContext
{
public:
    HeadlessPageView(std::shared_ptr<RZPDFDocument> document, float zoom, EditingSettings settings);
    ~HeadlessPageView() override;

    std::shared_ptr<RZPDFDocument> document() const override { return m_document; }
    QRectF viewRectForPage(qsizetype index) const override;
    float scale() const override { return m_zoom.zoom(); }
    qsizetype firstPageInView() const override { return m_firstPage; }
    void setFirstPageInView(qsizetype index) override { m_firstPage = index; }
    EditingSettings settings() const override { return m_settings; }
    void setSettings(const EditingSettings &settings) { m_settings = settings; }
    void setNeedsDisplayInPageRect(qsizetype, const QRectF &) override { }
    void setNeedsDisplay() override { }
    void zoomIn() override { m_zoom.zoomIn(); }
    void zoomOut() override { m_zoom.zoomOut(); }
    void offerToOpenURL(const QUrl &url) override;
    void openLinkedFile(const QString &path, const std::shared_ptr<QBPDFDestination> &destination) override;
    void showMessage(const QString &message) override;
    void goToPage(qsizetype index, std::optional<double> top = std::nullopt) override;
    void showNote(const std::shared_ptr<RZPDFImprint> &note) override;
    void assignViews(const std::shared_ptr<RZPDFImprint> &imprint, qsizetype index, QPointF pagePoint,
                     const PointerEvent &event) override;
    bool hasFirstResponder(const RZPDFImprint &imprint) const override;
    void setImprintFocus(const std::shared_ptr<RZPDFImprint> &imprint) override { m_focus = imprint; }
    // The form field with the keyboard focus; none.
    std::shared_ptr<RZPDFImprint> imprintFocus() const { return m_focus; }
    void resignViews() override;
    FieldEvents *fieldEvents() override { return &m_scripts; }

    // The object whose editor is open; none.
    std::shared_ptr<RZPDFImprint> editedImprint() const { return m_editing.imprint(); }
    // Typing into the open editor; false without one.
    bool type(const QString &text) { return m_editing.type(text); }
    InPlaceEditing &editing() { return m_editing; }
    FormScriptBridge &formScripts() { return m_scripts; }

    // A point of page `index` (page space) in view space.
    QPointF viewPointOnPage(qsizetype index, QPointF point) const { return viewPoint(index, point); }
    // The view point on screen: scaled by the zoom, y down.
    QPointF windowPoint(QPointF viewPoint) const { return QPointF(viewPoint.x(), -viewPoint.y()) * scale(); }

private:
    std::shared_ptr<RZPDFDocument> m_document;
    FormScriptBridge m_scripts;
    ZoomModel m_zoom;
    EditingSettings m_settings;
    qsizetype m_firstPage = 0;
    InPlaceEditing m_editing;
    std::shared_ptr<RZPDFImprint> m_focus;
    // Where page `index`'s top edge lies (y up, so downwards the values fall).
    double pageTop(qsizetype index) const;
    // The tops of the pages read so far.
    mutable QList<double> m_pageTops;
};
