/*
 * Builds the clipboard contents for three kinds of copy, each returned as a QMimeData the caller
 * owns. Text runs are converted at once, page objects go through ClipboardPayload, and a page
 * rectangle is rendered to PDF first, its picture then being drawn from that same PDF.
 */
#include "ui/editing/PageViewClipboard.h"

#include "model/commands/ClipboardPayload.h"
#include "model/export/DocumentText.h"
#include "render/CopiedObjectsDrawing.h"
#include "render/PageDrawing.h"
#include "render/RZPDFRenderer.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QImage>
#include <QMimeData>
#include <QPainter>

std::unique_ptr<QMimeData> PageViewClipboard::textData(const QList<QBPDFTextRun> &runs)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromUtf8(DocumentText::textData(runs, false)));
    data->setData(rtfType, DocumentText::textData(runs, true));
    return data;
}

std::unique_ptr<QMimeData> PageViewClipboard::objectsData(const Items &items)
{
    return std::make_unique<ClipboardPayload>(items, CopiedObjectsDrawing::renderer());
}


std::unique_ptr<QMimeData> PageViewClipboard::rectangleData(const std::shared_ptr<RZPDFPage> &page, const QRectF &rect)
{
    RZPDFRenderer renderer;
    renderer.setPages({page});
    renderer.setCropToBounds(true);
    const auto pdf = renderer.pdfDataInRect(rect);
    const auto drawn = pdf ? QBPDFDocument::initWithData(*pdf) : nullptr;
    if (!drawn)
        return nullptr;
    // The picture is the PDF drawn a point a pixel, on white as the page shows it.
    QImage picture(rect.size().toSize().expandedTo({1, 1}), QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        // PDF y runs upwards and image y downwards, so the drawing is flipped: in a picture 50
        // high, y 0 lands at 50 and y 50 at 0.
        PageDrawing::drawPDFPage(painter, drawn, QTransform(1, 0, 0, -1, 0, picture.height()));
    }
    auto data = std::make_unique<QMimeData>();
    data->setData(pdfType, *pdf);
    data->setImageData(picture);
    return data;
}
