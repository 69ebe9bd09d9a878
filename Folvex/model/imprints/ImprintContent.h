#pragma once

#include "model/imprints/RZImprintDrawing.h"

#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QBPDFAnnotation;
class QBPDFDocument;
class RZImageRep;
class RZPDFImprint;

// What a page object shows: the one-page PDF its engine object holds, rendered again for every
// new shape, the picture it was made from, and the appearance an annotation gets from it.
// Main thread.
class ImprintContent
{
public:
    explicit ImprintContent(RZPDFImprint &imprint) : m_imprint(imprint) { }
    ImprintContent(const ImprintContent &) = delete;
    ImprintContent &operator=(const ImprintContent &) = delete;

    // Renders the content again for the current shape (held back while initialising or dragged).
    void rerender();
    // Makes `data` (a one-page PDF covering `frame`) the content, stores the dictionary and
    // tells the page.
    void install(const QByteArray &data, const QRectF &frame);
    // Replaces the content by a picture from picture file bytes, placed in the current bounds;
    // false with `error` set, nothing changed, when they cannot be placed.
    bool setImageData(const QByteArray &data, QString *error);
    // Replaces the content by `rep`, placed in the current bounds; false without an engine object.
    bool setImageRep(const std::shared_ptr<const RZImageRep> &rep);
    // The content's first page as a picture, exactly as it is now; none without content.
    std::shared_ptr<const RZImageRep> imageRep() const;
    // The engine object's one-page PDF.
    QByteArray imageData() const;
    // A bitmap of the content is made no larger than this many pixels unless asked.
    static constexpr double kMaximumBitmapPixels = 4096.0 * 4096.0;
    // The size in pixels of the content as a bitmap: a single picture at its own pixel size,
    // anything else at one pixel a point; empty without content. Nothing is decoded.
    QSizeF bitmapSize() const;
    // The content as a bitmap at bitmapSize (1-bit when it holds only black and white), made
    // smaller to hold at most `maximumPixels`; null without content.
    QImage computeImageRep(double maximumPixels = kMaximumBitmapPixels) const;
    // The same split in two: what is needed is taken from the content here (main thread), and the
    // returned reading decodes the pixels on any thread, alone, even after the content changed or
    // went; empty without content.
    std::function<QImage()> imageRepReading(double maximumPixels = kMaximumBitmapPixels) const;

    // Records the one-page PDF stretched over the object's bounds at `alpha`; nothing without one.
    void draw(RZImprintDrawing &drawing, double alpha) const;
    // Records an annotation's appearance (a one-page PDF whose page is the form's box) fitted
    // into the object's unturned box and turned as the engine object's matrix says; nothing
    // for empty data or a box without area.
    void drawWithAppearanceData(RZImprintDrawing &drawing, const QByteArray &data) const;
    // Records the path steps of a simple appearance (in the space of the form's `box`) placed
    // as drawWithAppearanceData places the form; false, nothing recorded, for no steps, a box
    // without area, or a placement that would stretch their pens.
    bool drawAppearanceSteps(RZImprintDrawing &drawing, const QList<RZImprintDrawing::Step> &steps,
                             const QRectF &box) const;
    // Makes the object's drawing the normal appearance of its engine annotation (nothing for
    // other engine objects), translucent at the colour's alpha.
    void setupAppearance();
    // Makes the form of `content` (its entries given but type and length) the annotation's
    // normal appearance, in place of any it had.
    static void installNormalAppearance(QBPDFAnnotation &annotation, QBPDFDictionaryMap form, const QByteArray &content);

private:
    void replace(const QByteArray &pdfData);
    // From the form's `box` into imprint space: fitted into the unturned box, turned as the
    // engine object's matrix says; none for a box without area.
    std::optional<QTransform> appearancePlacement(const QRectF &box) const;

    RZPDFImprint &m_imprint;
    // The last appearance drawn and its document, so that a drag step does not read it again.
    mutable QByteArray m_appearanceData;
    mutable std::shared_ptr<QBPDFDocument> m_appearanceDocument;
};
