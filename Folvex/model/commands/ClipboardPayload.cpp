/*
 * Answers clipboard requests for copied page objects by producing a type's data when it is asked
 * for. The item list decides which types are declared; a request then goes to the PDF callback, to
 * the one image behind the three picture types, or to the text of a lone text box. The PDF and the
 * image are cached separately, while PNG, TIFF and text are encoded anew on each request.
 */
#include "model/commands/ClipboardPayload.h"

#include "model/commands/TextBoxPayload.h"

#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/richtext/RZRichTextCodec.h"

#include <QBuffer>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

const QString kPNG = u"image/png"_s;
const QString kTIFF = u"image/tiff"_s;
const QString kQtImage = u"application/x-qt-image"_s;
const QString kHTML = u"text/html"_s;
const QString kPlain = u"text/plain"_s;

// Null for no items, for several, and for a single item of another kind, so callers need to test
// just the pointer.
std::shared_ptr<RZPDFTextImprint> textBoxOf(const ClipboardPayload::Items &items)
{
    return items.size() == 1 ? std::dynamic_pointer_cast<RZPDFTextImprint>(items.first()) : nullptr;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format))
        return {};
    return bytes;
}

} // namespace

ClipboardPayload::ClipboardPayload(Items items, Renderer renderer)
    : m_items(std::move(items)), m_renderer(std::move(renderer))
{
}

QStringList ClipboardPayload::formats() const
{
    QStringList list{imprintsType, pdfType, kPNG, kTIFF, kQtImage};
    if (textBoxOf(m_items))
        list << rtfType << kHTML << kPlain << textImprintType;
    return list;
}

const QImage &ClipboardPayload::image() const
{
    // An engaged optional means drawing was tried, even if it gave a null image: a failed or
    // absent renderer is not asked again, and PNG, TIFF and Qt image requests together count as
    // one render.
    if (!m_image) {
        ++m_renders;
        m_image = m_renderer.image ? m_renderer.image(m_items) : QImage();
    }
    return *m_image;
}

QByteArray ClipboardPayload::textOf(const QString &type) const
{
    const auto box = textBoxOf(m_items);
    if (!box)
        return {};
    if (type == rtfType)
        return RZRichTextCodec::write(box->textStorage());
    if (type == textImprintType) {
        const ImprintGeometry &geometry = box->geometry();
        return TextBoxPayload::encode(box->textStorage(), QSizeF(geometry.width(), geometry.height()));
    }
    if (type == kHTML)
        return box->textStorage().toHtml().toUtf8();
    return box->textStorage().toPlainText().toUtf8();
}

QVariant ClipboardPayload::retrieveData(const QString &type, QMetaType preferred) const
{
    if (type == imprintsType)
        return QByteArray();
    if (type == pdfType) {
        if (!m_pdf) {
            ++m_renders;
            m_pdf = m_renderer.pdf ? m_renderer.pdf(m_items) : QByteArray();
        }
        return *m_pdf;
    }
    if (type == kQtImage)
        return image();
    if (type == kPNG)
        return encoded(image(), "PNG");
    if (type == kTIFF)
        return encoded(image(), "TIFF");
    if (type == rtfType || type == kHTML || type == kPlain || type == textImprintType) {
        // A caller preferring a QString, as QMimeData::text() does, gets decoded text; others get
        // the UTF-8 bytes.
        if (type == kPlain && preferred.id() == QMetaType::QString)
            return QString::fromUtf8(textOf(type));
        return textOf(type);
    }
    return QMimeData::retrieveData(type, preferred);
}
