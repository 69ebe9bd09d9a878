#pragma once

#include <QRectF>
#include <QString>
#include <QTransform>
#include <memory>
#include <optional>

class QBPDFDocument;
class QBPDFPage;
class QBPDFRenderingCopy;
class QPainter;

// What a drawing is for: the screen gets a white page background; printing and PDF output get
// none and are drawn as vectors.
enum class RZPDFImagerTarget { Screen, Print, Pdf };

// Draws the content of one engine page (never its annotations: the application draws its own
// objects) through the platform renderer into a painter whose coordinates are the page's PDF user
// space (y up, one unit per point). Made for one drawing and used by one thread; it may be made
// on any thread. On screen, where the painter reaches its pixels upright, the renderer's own image
// of just the pixels reached is drawn; otherwise the page is drawn as vectors, under any transform.
class RZPDFImager
{
public:
    // An imager over the document's own rendering copy, which every thread drawing the document
    // shares (their drawings take turns); nothing when the document has none.
    static std::unique_ptr<RZPDFImager> imagerForDocument(const std::shared_ptr<QBPDFDocument> &document);
    // An imager over a rendering copy of its own (a render thread's).
    explicit RZPDFImager(std::shared_ptr<QBPDFRenderingCopy> copy, RZPDFImagerTarget target = RZPDFImagerTarget::Screen);

    int pageCount() const;
    RZPDFImagerTarget target() const { return m_target; }
    void setTarget(RZPDFImagerTarget target) { m_target = target; }
    // Quartz filters are a file format of another platform: the path is kept for one full
    // drawing, which clears it, and no filter is applied.
    const std::optional<QString> &quartzFilter() const { return m_quartzFilter; }
    void setQuartzFilter(const std::optional<QString> &path) { m_quartzFilter = path; }
    // On raster targets the page is composed as one image, which is its transparency group; a
    // painter cannot open a group on vector targets, so there the flag changes nothing.
    bool hasTransparencyGroup() const { return m_hasTransparencyGroup; }
    void setHasTransparencyGroup(bool has) { m_hasTransparencyGroup = has; }
    bool skipDrawingPageBackground() const { return m_skipDrawingPageBackground; }
    void setSkipDrawingPageBackground(bool skip) { m_skipDrawingPageBackground = skip; }

    // Plain drawing: the page's content only, no clip, background or rotation; the painter's
    // state is not saved. With an alpha below 1 the painter's opacity is set to it and stays.
    bool drawPage(QBPDFPage &page, QPainter &painter, std::optional<float> alpha = std::nullopt);
    // Full drawing: with `applyTranslation` a crop box away from the origin is moved to it; the
    // page turns by `angle` degrees (counter-clockwise) about the middle of its crop box, is
    // clipped to its visible area, gets the screen's white background and its content. The
    // painter's state is restored afterwards. False when the renderer drew nothing.
    bool drawPage(QBPDFPage &page, QPainter &painter, int angle, bool applyTranslation);

    // Full drawing of the page upright as on screen, turned back by its rotation, at `scale`
    // painter units per point, its top-left corner (or the `section`'s, in points of the
    // upright page from its top-left corner) at the painter's origin, y down.
    bool drawUpright(QBPDFPage &page, QPainter &painter, double scale, const QRectF &section = {});

    // The page upright as on screen at `scale` pixels per point, or the `section` of it: the
    // renderer's own image on white paper, no painter involved. Null when the renderer fails.
    QImage uprightImage(QBPDFPage &page, double scale, const QRectF &section = {});
    // The whole page upright as uprightImage draws it but on no paper: a premultiplied ARGB
    // image, transparent where the page draws nothing, for content laid over something else.
    QImage uprightImageWithoutPaper(QBPDFPage &page, double scale);
    // The page without paper through `toPixels` (user space to pixels, y down) into an image of
    // `pixels`: drawn straight into a larger picture's pixel grid, with no resampling.
    QImage placedImageWithoutPaper(QBPDFPage &page, const QTransform &toPixels, const QSize &pixels);
    // uprightImage of exactly `pixels`: where the renderer's own image comes out at another size
    // (it counts a part of a pixel as a whole one), the page is drawn into one of that size on
    // white. Null when the renderer fails or the image cannot be made.
    QImage uprightImageOfSize(QBPDFPage &page, double scale, const QRectF &section, const QSize &pixels);
    // Where that image lies within the image of the whole upright page, in pixels.
    static QRect uprightPixels(QBPDFPage &page, double scale, const QRectF &section = {});

    // Maps the renderer's drawing space of a page (y down, its turned visible area's top-left
    // corner at the origin) to the page's user space.
    static QTransform rendererToUserSpace(const QRectF &visibleArea, int rotation);

private:
    bool drawContent(QBPDFPage &page, QPainter &painter);
    bool drawImage(quint32 number, QPainter &painter, const QTransform &toDevice, const QSizeF &size);

    std::shared_ptr<QBPDFRenderingCopy> m_copy;
    RZPDFImagerTarget m_target;
    std::optional<QString> m_quartzFilter;
    bool m_hasTransparencyGroup = false;
    bool m_skipDrawingPageBackground = false;
};
