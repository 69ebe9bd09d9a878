/*
 * Builds all of its content in the constructor: the MIME type, judged from the file name and the
 * bytes together, picks a branch for PDF, picture or text. PDF pages and pictures both end in
 * showImage, while text goes into a read-only editor. Data that turns out not to decode leaves the
 * kind at None, which the caption then reports. The accessors read the shown content back from the
 * widgets, so no second copy is kept.
 */
#include "ui/pageview/services/AttachmentPreviewDialog.h"

#include "render/RZPDFBackgroundPageRenderer.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QBuffer>
#include <QDialogButtonBox>
#include <QImageReader>
#include <QLabel>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {

// The page count is written before any early return, so the caller gets a value even with a null
// image; data that does not open counts as zero pages.
QImage firstPageOf(RZPDFBackgroundPageRenderer &renderer, const QByteArray &data, quint64 *pageCount)
{
    const auto document = QBPDFDocument::initWithData(data);
    *pageCount = document ? document->pageCount() : 0;
    const auto page = *pageCount > 0 ? document->pageAtIndex(0) : nullptr;
    if (!page)
        return {};
    // Points as pixels, smaller for a page larger than the preview.
    const QSizeF size = page->bounds().size();
    // The scale never exceeds 1, so small pages are not enlarged: 1800 by 900 points gives 900 /
    // 1800 = 0.5. The 1.0 in the inner list keeps an empty page from dividing by zero.
    const double scale = std::min(1.0, AttachmentPreviewDialog::kMaximumSide / std::max({size.width(), size.height(), 1.0}));
    return renderer.pageImage({page, scale});
}

QImage imageOf(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    // A picture is shrunk while it is decoded, so a huge one never lives whole in memory.
    const QSize size = reader.size();
    // Pictures within the limit keep their size; a larger one keeps its proportions, so 3000 by
    // 2000 is read as 900 by 600.
    if (size.isValid() && (size.width() > AttachmentPreviewDialog::kMaximumSide || size.height() > AttachmentPreviewDialog::kMaximumSide))
        reader.setScaledSize(size.scaled(AttachmentPreviewDialog::kMaximumSide, AttachmentPreviewDialog::kMaximumSide,
                                         Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace

AttachmentPreviewDialog::AttachmentPreviewDialog(RZPDFBackgroundPageRenderer &renderer, const QString &fileName,
                                                 const QByteArray &data, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(fileName);
    auto *layout = new QVBoxLayout(this);
    m_caption = new QLabel(this);
    layout->addWidget(m_caption);
    const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(fileName, data);
    if (type.inherits(QStringLiteral("application/pdf"))) {
        quint64 pages = 0;
        const QImage first = firstPageOf(renderer, data, &pages);
        if (!first.isNull()) {
            m_kind = Kind::Pdf;
            showImage(first, tr("Page 1 of %1").arg(pages));
        }
    } else if (type.name().startsWith(QLatin1String("image/"))) {
        const QImage image = imageOf(data);
        if (!image.isNull()) {
            m_kind = Kind::Image;
            showImage(image, {});
        }
    } else if (type.inherits(QStringLiteral("text/plain"))) {
        m_kind = Kind::Text;
        QStringDecoder decoder(QStringDecoder::Utf8);
        // The cut can fall inside a multi-byte character; the decoder is stateful and holds back
        // such an unfinished tail instead of showing a replacement character.
        QString text = decoder(data.left(kMaximumTextBytes));
        if (data.size() > kMaximumTextBytes)
            m_caption->setText(tr("Only the beginning of the file is shown."));
        m_text = new QPlainTextEdit(this);
        m_text->setReadOnly(true);
        m_text->setPlainText(text);
        layout->addWidget(m_text);
    }
    if (m_kind == Kind::None)
        m_caption->setText(tr("There is no preview for this kind of file."));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void AttachmentPreviewDialog::showImage(const QImage &image, const QString &caption)
{
    m_caption->setText(caption);
    auto *scroll = new QScrollArea(this);
    m_picture = new QLabel(scroll);
    m_picture->setPixmap(QPixmap::fromImage(image));
    scroll->setWidget(m_picture);
    layout()->addWidget(scroll);
}

QImage AttachmentPreviewDialog::shownImage() const
{
    return m_picture ? m_picture->pixmap().toImage() : QImage();
}

QString AttachmentPreviewDialog::shownText() const
{
    return m_text ? m_text->toPlainText() : QString();
}
