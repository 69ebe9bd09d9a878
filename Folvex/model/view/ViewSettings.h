#pragma once

#include <QDateTime>
#include <QPointF>
#include <QSizeF>
#include <QVariantMap>
#include <optional>

class PageLayout;
class ZoomModel;

// The view state one document window remembers between openings: how the pages were shown,
// the zoom, the page in view, the window's size and place, and a few display choices (these
// last ones none when never stored). A plain value: the per-document store keeps it as a
// variant map; a damaged map reads as no settings at all.
struct ViewSettings
{
    qint32 viewState = 0;
    float zoom = 1;
    // Stored only; the view does not read it back.
    qint32 viewingScale = 1;
    qint64 startPage = 0;
    quint32 zoomToFit = 0;
    QSizeF contentSize;
    QPointF windowPosition;
    QDateTime lastAccess;
    std::optional<bool> highlightFormFields;
    std::optional<bool> highlightLinks;
    std::optional<qint32> editingBarVisible;
    std::optional<float> thumbnailZoom;
    // 1 when the first page stands alone in the facing view.
    std::optional<qint32> facingCover;

    bool operator==(const ViewSettings &) const = default;

    QVariantMap toVariantMap() const;
    // None when a value is of the wrong kind or not a finite number, or when the view state,
    // zoom or start page is missing.
    static std::optional<ViewSettings> fromVariantMap(const QVariantMap &map);

    // The view's state as the window stores it when it closes (the window adds its own
    // size, place, date and display choices).
    static ViewSettings capture(const PageLayout &layout, const ZoomModel &zoom);
    // The start page within a document of `pageCount` pages: past the end the last page,
    // below 0 page 0.
    qint64 startPageWithin(qint64 pageCount) const;
    // Restores view state, pairing (when stored), zoom, fitting and start page.
    void applyTo(PageLayout &layout, ZoomModel &zoom) const;
};
