#include "render/export/PageOutput.h"

#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "render/PageDrawing.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/annotations/QBPDFAnnotationType.h>

#include <QPainter>

namespace PageOutput {

namespace {

bool isNeverDrawn(const RZPDFImprint &imprint)
{
    const QString kind = imprint.className();
    return kind == u"RZPDFProxyImageImprint" || kind == u"RZPDFAnnotationPopup";
}

} // namespace

bool printsObject(const RZPDFImprint &imprint, const PrintOptions &options)
{
    if (isNeverDrawn(imprint))
        return false;
    const auto annotation = std::dynamic_pointer_cast<QBPDFAnnotation>(imprint.pdfImprint());
    if (annotation && annotation->annotationType() == QBPDFAnnotationTypeFreeText)
        return options.comments;
    if (annotation && annotation->annotationType() == QBPDFAnnotationTypeText)
        return options.notes;
    return imprint.shouldPrint();
}

QImage imageForPrint(RZPDFPage &page, const PrintOptions &options, double dotsPerInch)
{
    const QRectF bounds = PageDrawing::drawableBounds(page);
    const double scale = PageDrawing::cappedScale(bounds.size(), dotsPerInch / 72);
    QImage image(QSizeF(bounds.size() * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setWorldTransform(PageDrawing::pageToView(bounds, scale));
    if (!options.imprintsOnly
        && !PageDrawing::drawPageOnly(painter, page, {RZPDFImagerTarget::Screen, scale, std::nullopt, 1, false, nullptr}))
        return {};
    if (page.hasImprints()) {
        for (const auto &imprint : *page.imprints()) {
            if (!printsObject(*imprint, options))
                continue;
            painter.save();
            painter.setClipRect(bounds, Qt::IntersectClip);
            PageDrawing::drawImprint(painter, *imprint);
            painter.restore();
        }
    }
    return image;
}

} // namespace PageOutput
