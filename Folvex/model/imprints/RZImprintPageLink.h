#pragma once

#include <QRectF>
#include <memory>
#include <optional>

class QBPDFPage;
class RZPDFImprint;
class RZPDFPage;

// What a page object asks of its page: the few page members it uses, in one place.
class RZImprintPageLink
{
public:
    // The page's cropped media box; none when the page has no engine page.
    static std::optional<QRectF> croppedMediaBox(const RZPDFPage &page);
    // The engine page whose content the page shows; none without one.
    static std::shared_ptr<QBPDFPage> pdfPage(const RZPDFPage &page);
    // The page rotation in degrees (0, 90, 180, 270).
    static int rotationAngle(const RZPDFPage &page);
    // The object's content changed from covering `previous` to covering `now` (imprint space):
    // the page drops what it cached of it and reports the change.
    static void imprintChanged(RZPDFPage &page, const std::shared_ptr<RZPDFImprint> &imprint, const QRectF &now,
                               const QRectF &previous);
    // The page's own content changed: its images are drawn again and the change is reported.
    static void contentChanged(RZPDFPage &page);
};
