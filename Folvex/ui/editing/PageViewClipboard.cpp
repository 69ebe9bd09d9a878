#include "ui/editing/PageViewClipboard.h"

#include "model/export/DocumentText.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/richtext/RZRichTextCodec.h"
#include "render/PageDrawing.h"
#include "render/RZPDFRenderer.h"

#include <QMimeData>
#include <QPainter>
#include <QTextDocument>

namespace {

QRectF unitedBounds(const PageViewClipboard::Items &items)
{
    QRectF frame;
    for (const auto &item : items)
        frame = frame.united(item->geometry().drawnBounds());
    return frame;
}

// Draws the objects with `frame` (page space, y up) filling the painter's `size`.
void drawItems(QPainter &painter, const PageViewClipboard::Items &items, const QRectF &frame, const QSizeF &size)
{
    painter.scale(size.width() / frame.width(), size.height() / frame.height());
    painter.translate(-frame.left(), frame.bottom());
    painter.scale(1, -1);
    for (const auto &item : items)
        PageDrawing::drawImprint(painter, *item);
}

// Copied objects render their PDF and image only when a program asks for them.
class ObjectsMimeData : public QMimeData
{
public:
    explicit ObjectsMimeData(PageViewClipboard::Items items) : m_items(std::move(items)) { }

    QStringList formats() const override
    {
        QStringList list{PageViewClipboard::pdfType, PageViewClipboard::imprintsType, QStringLiteral("application/x-qt-image")};
        if (textBox())
            list << PageViewClipboard::rtfType << QStringLiteral("text/plain");
        return list;
    }

protected:
    QVariant retrieveData(const QString &type, QMetaType preferred) const override
    {
        const auto box = textBox();
        if (type == PageViewClipboard::pdfType)
            return PageViewClipboard::pdfData(m_items);
        if (type == QStringLiteral("application/x-qt-image") || type.startsWith(QStringLiteral("image/")))
            return PageViewClipboard::image(m_items);
        if (box && type == PageViewClipboard::rtfType)
            return RZRichTextCodec::write(box->textStorage());
        if (box && type == QStringLiteral("text/plain"))
            return box->textStorage().toPlainText();
        if (type == PageViewClipboard::imprintsType)
            return QByteArray();
        return QMimeData::retrieveData(type, preferred);
    }

private:
    // The one text box copied; none for any other copy.
    std::shared_ptr<RZPDFTextImprint> textBox() const
    {
        return m_items.size() == 1 ? std::dynamic_pointer_cast<RZPDFTextImprint>(m_items.first()) : nullptr;
    }

    PageViewClipboard::Items m_items;
};

} // namespace

std::unique_ptr<QMimeData> PageViewClipboard::textData(const QList<QBPDFTextRun> &runs)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromUtf8(DocumentText::textData(runs, false)));
    data->setData(rtfType, DocumentText::textData(runs, true));
    return data;
}

std::unique_ptr<QMimeData> PageViewClipboard::objectsData(const Items &items)
{
    return std::make_unique<ObjectsMimeData>(items);
}

QByteArray PageViewClipboard::pdfData(const Items &items)
{
    const QRectF frame = unitedBounds(items);
    if (frame.isEmpty())
        return {};
    return RZPDFRenderer::drawnPDF(frame.size(),
                                   [&](QPainter &painter) { drawItems(painter, items, frame, frame.size()); });
}

QImage PageViewClipboard::image(const Items &items, double scale)
{
    const QRectF frame = unitedBounds(items);
    const QSize pixels = PageDrawing::objectBitmapPlacement(frame, scale).pixels;
    if (frame.isEmpty() || pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawItems(painter, items, frame, pixels);
    return image;
}
