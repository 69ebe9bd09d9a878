/*
 * Shows one embedded file as a picture, a PDF's first page or plain text, or else a line saying
 * why not. showFile() picks the kind from the name and the bytes and passes them to one of the
 * show methods, each of which fills a page of the stack and brings it to the front. A PDF page
 * arrives later through the renderer's callback, and m_pdf tells whether that picture is still
 * wanted.
 */
#include "ui/portfolio/PortfolioPreview.h"

#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/portfolio/PortfolioModel.h"
#include "platform/ByteCountText.h"
#include "render/RZPDFBackgroundPageRenderer.h"

#include <QBPDFKit/files/QBPDFFile.h>

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Pictures and pages are shown at most this wide and high.
constexpr int kPreviewSide = 600;
// Only the start of a long text is shown.
constexpr qsizetype kTextBytes = 256 * 1024;

} // namespace

PortfolioPreview::PortfolioPreview(RZPDFBackgroundPageRenderer &renderer, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_renderer(renderer), m_title(new QLabel(this)), m_stack(new QStackedWidget(this)),
      m_pictureArea(new QScrollArea(this)), m_picture(new QLabel), m_text(new QPlainTextEdit(this)),
      m_nothing(new QLabel(this))
{
    setObjectName(u"portfolio-preview"_s);
    setWindowTitle(tr("Preview"));
    m_picture->setAlignment(Qt::AlignCenter);
    // The scroll area takes ownership of the label, which was made without a parent.
    m_pictureArea->setWidget(m_picture);
    m_pictureArea->setWidgetResizable(true);
    m_text->setReadOnly(true);
    m_nothing->setAlignment(Qt::AlignCenter);
    m_nothing->setWordWrap(true);
    for (QWidget *page : {static_cast<QWidget *>(m_pictureArea), static_cast<QWidget *>(m_text),
                          static_cast<QWidget *>(m_nothing)})
        m_stack->addWidget(page);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_stack, 1);
    resize(660, 700);
}

void PortfolioPreview::showFile(const std::shared_ptr<QBPDFFile> &file)
{
    // Done before anything else, so that a page still being drawn for the previous file no longer
    // matches, whatever kind the new file is.
    m_pdf.reset();
    if (!file) {
        m_title->clear();
        showNothing(tr("No file is selected."));
        return;
    }
    m_title->setText(u"%1 \u2014 %2"_s.arg(file->name(), ByteCountText::humanReadableBase10(file->size())));
    setWindowTitle(file->name());
    const std::optional<QByteArray> bytes = file->data();
    if (!bytes) {
        showNothing(tr("\u201c%1\u201d cannot be read: the embedded file is damaged.").arg(file->name()));
        return;
    }
    const QString suffix = QFileInfo(file->name()).suffix().toLower();
    const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(file->name(), *bytes);
    // Either sign is enough: the suffix, or a type found from name and contents together.
    if (suffix == u"pdf"_s || type.inherits(u"application/pdf"_s)) {
        showPDF(*bytes);
        return;
    }
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The reader judges by the contents and is asked before the text check, so a picture format
    // written as text is shown as a picture if Qt can read it.
    if (reader.canRead()) {
        // A large picture is decoded at the size shown only.
        const QSize size = reader.size();
        // A picture of 3000 by 2000 is decoded at 600 by 400; one that fits, or whose size is
        // unknown, is decoded as it is.
        if (size.isValid() && (size.width() > kPreviewSide || size.height() > kPreviewSide))
            reader.setScaledSize(size.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio));
        // Set before showPicture(), which changes it to "none" when decoding fails.
        m_kind = u"image"_s;
        showPicture(reader.read());
    } else if (type.inherits(u"text/plain"_s)) {
        showText(*bytes);
    } else {
        showNothing(tr("There is no preview of this kind of file."));
    }
}

void PortfolioPreview::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        hide();
        return;
    }
    // The pointer turns null when the target is destroyed; keys then get the default handling.
    if (m_keyTarget)
        QCoreApplication::sendEvent(m_keyTarget, event);
    else
        QWidget::keyPressEvent(event);
}

// Serves both decoded pictures and drawn PDF pages, so a failed page drawing also ends in the
// message here.
void PortfolioPreview::showPicture(const QImage &image)
{
    if (image.isNull()) {
        showNothing(tr("The picture cannot be read."));
        return;
    }
    m_picture->setPixmap(QPixmap::fromImage(image));
    m_stack->setCurrentWidget(m_pictureArea);
}

void PortfolioPreview::showPDF(const QByteArray &bytes)
{
    auto document = RZPDFDocument::create();
    // An empty document is refused here, so page 0 exists below.
    if (!OpenPipeline(document).readFromData(bytes, DocumentType::pdf).opened || document->pageCount() == 0) {
        showNothing(tr("The PDF document cannot be shown: it is damaged or protected by a password."));
        return;
    }
    // Must be set before drawing starts, because the callback compares it with its own document.
    m_pdf = document;
    m_kind = u"pdf"_s;
    m_picture->setText(tr("Drawing…"));
    m_stack->setCurrentWidget(m_pictureArea);
    const auto page = document->pageAtIndex(0);
    const QRectF bounds = page->bounds();
    // The longer side becomes 600 pixels: a page of 300 by 400 gets scale 1.5 and is drawn 450 by
    // 600. The 1.0 keeps an empty page from causing a division by zero.
    const double scale = kPreviewSide / std::max({bounds.width(), bounds.height(), 1.0});
    // The callback's copy keeps the document alive while it is drawn, and the QPointer turns null
    // if the preview is destroyed first.
    m_renderer.computeCache(page, scale, nullptr, [self = QPointer(this), document](const QImage &image) {
        // A picture for a file no longer shown is dropped.
        if (self && self->m_pdf == document)
            self->showPicture(image);
    });
}

void PortfolioPreview::showText(const QByteArray &bytes)
{
    m_kind = u"text"_s;
    // The limit counts bytes, not characters, and is applied before decoding, so a huge file costs
    // no more than its start.
    m_text->setPlainText(QString::fromUtf8(bytes.left(kTextBytes)));
    m_stack->setCurrentWidget(m_text);
}

void PortfolioPreview::showNothing(const QString &why)
{
    // Overrides a kind set earlier, as when a picture or a page fails after its kind was chosen.
    m_kind = u"none"_s;
    m_nothing->setText(why);
    m_stack->setCurrentWidget(m_nothing);
}

#include "moc_PortfolioPreview.cpp"
