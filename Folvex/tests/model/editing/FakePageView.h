/*
 * Stands in for the page view so that mouse tools can be driven without a window. The page layout
 * comes from the document's own page bounds, and calls that would scroll, zoom, redraw or open
 * something are appended to public lists or counted instead. Tests turn a page-space point into an
 * event with at(), hand it to the code under test, then read the lists. The lists are never
 * cleared here, so several gestures on one view add up in them.
 */
#pragma once

#include "model/view/editing/PageViewContext.h"
#include "model/view/editing/PointerEvent.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"

#include <QList>
#include <QStringList>
#include <QUrl>

// A page view for the mouse-tool tests: pages one below the other, 10 units apart, at zoom 1;
// what the tools ask of the view is recorded.
class FakePageView : public PageViewContext
{
public:
    explicit FakePageView(std::shared_ptr<RZPDFDocument> document) : m_document(std::move(document)) { }

    std::shared_ptr<RZPDFDocument> document() const override { return m_document; }
    QRectF viewRectForPage(qsizetype index) const override
    {
        // View y falls as the page index rises, so page 0 has its top edge at 0. With pages 792
        // high, page 0 spans -792 to 0 and page 1 spans -1594 to -802. The rectangle takes only
        // width and height from the page bounds, so its left edge is 0 even for a page whose own
        // origin lies elsewhere.
        double top = 0;
        for (qsizetype i = 0; i < index; ++i)
            top -= m_document->pageAtIndex(i)->bounds().height() + 10;
        const QRectF b = m_document->pageAtIndex(index)->bounds();
        return {0, top - b.height(), b.width(), b.height()};
    }
    float scale() const override { return 1; }
    qsizetype firstPageInView() const override { return m_first; }
    void setFirstPageInView(qsizetype index) override { m_first = index; }
    EditingSettings settings() const override { return m_settings; }
    void setNeedsDisplayInPageRect(qsizetype page, const QRectF &rect) override { redrawn.append({page, rect}); }
    void setNeedsDisplay() override { ++wholeRedraws; }
    void scrollBy(QPointF delta) override { scrolled.append(delta); }
    void zoomIn() override { zooms.append(QStringLiteral("in")); }
    void zoomOut() override { zooms.append(QStringLiteral("out")); }
    // The rectangle is dropped, and scale() stays 1 whatever zooming is asked for.
    void zoomToRect(const QRectF &) override { zooms.append(QStringLiteral("rect")); }
    bool editNewObject(const std::shared_ptr<RZPDFImprint> &imprint) override
    {
        newObjects.append(imprint);
        // The answer given to the caller is whatever the test put in keepNewObjects beforehand;
        // the object is recorded either way.
        return keepNewObjects;
    }
    void offerToOpenURL(const QUrl &url) override { offered.append(url); }
    void openLinkedFile(const QString &path, const std::shared_ptr<QBPDFDestination> &) override
    {
        linkedFiles.append(path);
    }
    void showMessage(const QString &message) override { messages.append(message); }
    void goToPage(qsizetype index, std::optional<double>) override { pagesShown.append(index); }
    void showPageInSplit(qsizetype index) override { pagesInSplit.append(index); }
    void showNote(const std::shared_ptr<RZPDFImprint> &note) override { notes.append(note); }
    void editSubmitButton(const std::shared_ptr<RZPDFImprint> &button) override { submitEdits.append(button); }
    void playSound(const std::shared_ptr<RZPDFImprint> &sound) override { sounds.append(sound); }
    // An editor opens over the object and stays open until resigned.
    void assignViews(const std::shared_ptr<RZPDFImprint> &imprint, qsizetype, QPointF, const PointerEvent &) override
    {
        assigned.append(imprint);
        editing = imprint;
    }
    // Compared by address, so another object with equal content does not count, and with no editor
    // open the answer is false.
    bool hasFirstResponder(const RZPDFImprint &imprint) const override { return editing.get() == &imprint; }
    // Only the open editor is forgotten; assigned keeps the history of what was opened.
    void resignViews() override { editing.reset(); }
    void selectRangeInEditor(qbpdf::Range chars) override { editorRanges.append(chars); }

    // An event at a point of page `page`'s page space.
    PointerEvent at(qsizetype page, QPointF point, Qt::KeyboardModifiers modifiers = {}, int clicks = 1) const
    {
        PointerEvent event;
        event.viewPoint = viewPoint(page, point);
        // The window point is the view point with y negated, as the view's y grows upward here. A
        // view point of (10, -50) gives a window point of (10, 50).
        event.windowPoint = {event.viewPoint.x(), -event.viewPoint.y()};
        event.modifiers = modifiers;
        event.clickCount = clicks;
        return event;
    }

    EditingSettings m_settings;
    QList<std::pair<qsizetype, QRectF>> redrawn;
    int wholeRedraws = 0;
    QList<QPointF> scrolled;
    QStringList zooms;
    QList<std::shared_ptr<RZPDFImprint>> newObjects;
    bool keepNewObjects = true;
    QList<QUrl> offered;
    QStringList messages;
    QStringList linkedFiles;
    QList<qsizetype> pagesShown;
    QList<qsizetype> pagesInSplit;
    QList<std::shared_ptr<RZPDFImprint>> notes;
    QList<std::shared_ptr<RZPDFImprint>> submitEdits;
    QList<std::shared_ptr<RZPDFImprint>> sounds;
    QList<std::shared_ptr<RZPDFImprint>> assigned;
    std::shared_ptr<RZPDFImprint> editing;
    QList<qbpdf::Range> editorRanges;

private:
    std::shared_ptr<RZPDFDocument> m_document;
    qsizetype m_first = 0;
};
