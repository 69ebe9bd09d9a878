/*
 * Implements rubber stamp annotations, whose look is generated from their type, colour, texts and
 * rotation. Setters store the new value and then call rerender, which has
 * QBPDFAnnotationStampRenderer produce a one-page PDF; update lifts that page into a form,
 * installs it as the normal appearance and resizes the stamp to fit. m_skipRendering holds this
 * back while a dictionary is being read or a copy filled. Callers may also supply their own
 * drawing through renderStampAppearance, which ends in the same update step.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationStamp.h>

#include "annotations/AnnotationEditing.h"
#include "annotations/DrawingLift.h"
#include "annotations/QBPDFAnnotationStampRenderer.h"
#include "document/QBPDFDocumentDetail.h"
#include "platform/GuiApplication.h"
#include "platform/PlatformPDFContext.h"
#include "support/Log.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>

#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// An additional dictionary key for the chosen colour; setAnnotDict reads it back, as the stamp
// name alone gives just the default colour of the type.
const QString kStampColorKey = u"FolvexStampColor"_s;
constexpr int kPrintFlagValue = 4;

// The range matches the renderer's user-defined branch, which draws 35 as a dynamic stamp, 36 as a
// sign-here tag and 37 as a business stamp.
bool isUserDefinedType(QBPDFStampType type)
{
    return type >= 35 && type <= 37;
}

}

std::optional<QBPDFColor> QBPDFAnnotationStamp::inkColorForStampColor(QBPDFStampColor color)
{
    const auto dark = QBPDFAnnotationStampRenderer::darkColor(color);
    return dark ? std::optional(QBPDFColor::fromQColor(*dark)) : std::nullopt;
}

std::shared_ptr<QBPDFAnnotationStamp> QBPDFAnnotationStamp::annotationWithDictionary(
    const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page)
{
    return make<QBPDFAnnotationStamp>(dictionary, page);
}

std::shared_ptr<QBPDFAnnotationStamp> QBPDFAnnotationStamp::annotationWithContents(
    const QString &contents, const QRectF &rect, QBPDFStampType stampType, const QString &title,
    const std::shared_ptr<QBPDFPage> &page)
{
    const auto holder = qbpdf::objectHolder(page ? page->document() : nullptr);
    const QBPDFDictionaryMap entries{
        {u"Type"_s, QBPDFMakeName(u"Annot"_s)},
        {u"Subtype"_s, QBPDFMakeName(u"Stamp"_s)},
        {u"F"_s, QBPDFMakeInteger(kPrintFlagValue)},
        {u"Contents"_s, QBPDFMakeStringWithDocument(contents, holder)},
        {u"Name"_s, QBPDFMakeName(nameForStampType(stampType))},
        {u"NM"_s, QBPDFMakeStringWithDocument(QBPDFUUIDString(), holder)},
        {u"Subj"_s, QBPDFMakeStringWithDocument(localizedNameForStampType(stampType), holder)},
        {u"T"_s, QBPDFMakeStringWithDocument(title, holder)},
    };
    auto stamp = make<QBPDFAnnotationStamp>(QBPDFMakeDictionaryWithDocument(entries, holder), page);
    stamp->setLocation(rect.topLeft());
    stamp->setSize(rect.size());
    // A successful drawing replaces the size just set, so of the given rectangle the position
    // stays and the size serves when nothing is drawn.
    stamp->rerenderIfDrawable();
    return stamp;
}

void QBPDFAnnotationStamp::setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    // Setters called while reading would otherwise redraw the stamp from half-read state and
    // replace the appearance that came with the dictionary.
    m_skipRendering = true;
    QBPDFAnnotation::setAnnotDict(dictionary);
    const auto own = annotDict();
    if (const auto text = own->stringFor(u"Contents"_s))
        QBPDFAnnotation::setContents(text->stringValue());
    qbpdf::fillMissingTexts(*this);
    if (!own->object(u"F"_s))
        setFlagPrint(true);
    const auto name = own->nameFor(u"Name"_s);
    m_stampType = stampTypeForName(name ? name->stringValue() : QString());
    dropCachedAppearancePDF();
    // The type supplies the colour first and a stored colour name then overrides it; swapping the
    // two steps would lose the stored choice.
    m_stampColor = stampColorForType(m_stampType);
    if (const auto colorName = own->nameFor(kStampColorKey))
        m_stampColor = stampColorForName(colorName->stringValue());
    m_skipRendering = false;
}

void QBPDFAnnotationStamp::setStampType(QBPDFStampType type)
{
    // Ignored unless the new type and the current family are both user-defined and a colour is
    // set. A predefined stamp thus cannot be turned into a custom one here.
    if (!isUserDefinedType(type) || stampFamily() != kFamilyUserDefined || m_stampColor == kColorUndefined)
        return;
    m_stampType = type;
    rerender();
}

void QBPDFAnnotationStamp::setStampColor(QBPDFStampColor color)
{
    if (stampFamily() != kFamilyUserDefined)
        return;
    // The member changes even for a colour named Undefined, but the dictionary and the drawing are
    // then left as they were.
    m_stampColor = color;
    const QString name = nameForStampColor(color);
    if (name == "Undefined"_L1)
        return;
    annotDict()->setObject(kStampColorKey, QBPDFMakeName(name));
    rerender();
}

void QBPDFAnnotationStamp::setContents(const QString &contents)
{
    QBPDFAnnotation::setContents(contents);
    rerenderIfDrawable();
}

void QBPDFAnnotationStamp::setModified(const QDateTime &date)
{
    QBPDFAnnotation::setModified(date);
    // Dynamic stamps print the date, and also the title, so changing either one makes the old
    // drawing stale.
    rerenderIfDrawable();
}

void QBPDFAnnotationStamp::setTitle(const QString &title)
{
    QBPDFAnnotation::setTitle(title);
    rerenderIfDrawable();
}

void QBPDFAnnotationStamp::rerenderIfDrawable()
{
    if (drawable())
        rerender();
}

void QBPDFAnnotationStamp::rerender()
{
    if (m_skipRendering)
        return;
    // Stamps are laid out and drawn with Qt's fonts, which only a GUI application has.
    if (!qbpdf::guiApplicationRunning()) {
        qbpdf::logLine(u"Skipping the stamp drawing: drawing needs a GUI application"_s);
        return;
    }
    QBPDFAnnotationStampRenderer renderer;
    renderer.setRotationDegrees(m_rotationDegrees);
    const QByteArray data = renderer.pdfDataForStamp(*this);
    // Without a drawing the stamp keeps the appearance it had.
    if (const auto drawn = data.isEmpty() ? nullptr : QBPDFDocument::initWithData(data))
        update(drawn);
}

// Installs the first page of the drawing as the appearance. The member and the AP entry receive
// the same dictionary, and the cached drawing is dropped because it shows the former one. Setting
// the size last makes the rectangle match the media box, so the form is not stretched.
void QBPDFAnnotationStamp::update(const std::shared_ptr<QBPDFDocument> &drawn)
{
    const auto page = drawn && !drawn->pages().isEmpty() ? drawn->pages().first() : nullptr;
    const QRectF box = page ? page->mediaBox() : QRectF();
    const auto lift = qbpdf::DrawingLift::liftFirstPage(drawn, QPointF(0, 0));
    const auto form = qbpdf::makeFormXObject(lift ? lift->content : QByteArray(), box, QTransform(),
                                             lift ? lift->resources : QBPDFDictionaryMap());
    const auto appearance = QBPDFMakeDictionary({{u"N"_s, QBPDFMakeReference(form)}});
    annotDict()->setObject(u"AP"_s, appearance);
    setAppearance(appearance);
    dropCachedAppearancePDF();
    setSize(box.size());
}

// Lets the caller paint in page coordinates. With no callback, an empty size or a result that
// cannot be opened, the appearance is cleared, unlike rerender, which keeps the old one.
void QBPDFAnnotationStamp::renderStampAppearance(const std::function<void(QPainter &)> &draw)
{
    const QRectF area(QPointF(0, 0), size());
    QByteArray data;
    if (draw && !area.isEmpty()) {
        qbpdf::PlatformPDFContext context;
        // For a stamp at 100,200 and 50 high, page y 200 maps to 50, the bottom of the canvas, and
        // page y 250 maps to 0, the top.
        QPainter &painter = context.beginPage(area);
        // Page coordinates (y up) over the annotation's rectangle.
        painter.setTransform(QTransform(1, 0, 0, -1, -location().x(), area.height() + location().y()));
        draw(painter);
        context.endPage();
        data = context.close();
    }
    if (const auto drawn = data.isEmpty() ? nullptr : QBPDFDocument::initWithData(data)) {
        update(drawn);
        return;
    }
    annotDict()->setObject(u"AP"_s, nullptr);
    setAppearance(nullptr);
    dropCachedAppearancePDF();
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationStamp::copy() const
{
    auto copied = std::static_pointer_cast<QBPDFAnnotationStamp>(QBPDFAnnotation::copy());
    // Copying the texts would otherwise trigger a drawing before the type, colour and rotation
    // have been carried over. The flag must be lowered again at the end or the copy would never
    // redraw.
    copied->m_skipRendering = true;
    qbpdf::copyTexts(*this, *copied);
    copied->QBPDFAnnotation::setSubject(subject());
    copied->m_stampType = m_stampType;
    copied->m_stampColor = m_stampColor;
    copied->m_rotationDegrees = m_rotationDegrees;
    qbpdf::giveCopyItsOwnAppearance(*copied, false);
    copied->m_skipRendering = false;
    return copied;
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationStamp::newInstance() const
{
    return std::shared_ptr<QBPDFAnnotation>(new QBPDFAnnotationStamp);
}
