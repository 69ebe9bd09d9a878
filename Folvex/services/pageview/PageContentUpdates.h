#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class RZPDFDocument;
class RZPDFPage;

// What the page view does after a command rewrote page content through the engine: refresh
// the page, follow the document's undo of the content with the view, and rebuild the document
// data. The view's side (redrawing, going to a page) comes in as hooks, so the same
// code runs under the page view and under folvexdoc. Main thread.
class PageContentUpdates
{
public:
    struct ViewHooks
    {
        // The page's zoomed render is to be made again and the view redrawn.
        std::function<void(RZPDFPage &)> pageRefreshed;
        // The view shows the page at this 0-based index.
        std::function<void(qint64)> goToPage;
        // Every zoomed render is stale.
        std::function<void()> zoomedRendersCleared;
    };
    using StepHook = std::function<void()>;

    explicit PageContentUpdates(const std::weak_ptr<RZPDFDocument> &document, ViewHooks hooks = {});

    // After the engine page changed its content: the page drops its images, reports the change
    // and the view redraws it.
    void refresh(RZPDFPage &page) const;
    // Registers with the document's undo manager a step that runs the hook of its direction,
    // refreshes the page, goes to it and registers its inverse (the hooks change places). The
    // engine page registers the content's own undo on the same manager; a group holds the two.
    void registerViewSteps(const std::shared_ptr<RZPDFPage> &page, StepHook postUndo, StepHook postRedo) const;
    // Each distinct engine document of the pages rebuilds its data once, when it is next read;
    // then every page reports its change. Pages without an engine page are skipped.
    void updateDocData(const QList<std::shared_ptr<RZPDFPage>> &pages) const;
    // Whether any page's content holds an artifact of the subtype ("Watermark", "Header",
    // "Footer"); false for no pages.
    static bool hasArtifacts(const QString &subtype, const QList<std::shared_ptr<RZPDFPage>> &pages);

private:
    // `pageNumber` is kept for a page whose engine page has gone by the time the step runs.
    void registerViewStep(const std::shared_ptr<RZPDFPage> &page, StepHook thisHook, StepHook otherHook,
                          qint64 pageNumber) const;

    std::weak_ptr<RZPDFDocument> m_document;
    ViewHooks m_hooks;
};
