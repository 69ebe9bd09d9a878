/*
 * Creates, reads and restyles free text boxes, whose state is split between the dictionary and
 * three cached colours. setAnnotDict loads the fill, border and text colours into members, while
 * font name and size are parsed from DA on each call. DA carries the font with the border colour
 * and DS the font with the text colour, so a font change has to rewrite both. Rich text in RC is
 * removed when the text or DS changes, because it would keep the former content or style.
 * updateText writes text and style first and then replaces the appearance with a drawing lifted
 * from the document.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationFreeText.h>
#include "document/QBPDFDocumentDetail.h"

#include "annotations/AnnotationEditing.h"
#include "annotations/DrawingLift.h"
#include "annotations/FreeTextStyle.h"

#include <QBPDFKit/annotations/BorderStyle.h>
#include <QBPDFKit/annotations/QBPDFAnnotationShape.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/graphics/ColorConversions.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/platform/PlatformFont.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// An exact match: black with an alpha below 1 does not count.
bool isOpaqueBlack(const QBPDFColor &color)
{
    return color.red() == 0 && color.green() == 0 && color.blue() == 0 && color.alpha() == 1;
}

// The format with its "%@" as a C string slot.
QByteArray printfFormat(const QString &format)
{
    // Arguments for these slots must be UTF-8 character pointers, not QString objects. The
    // returned bytes have to outlive the formatting call, which holds when both stand in one
    // expression.
    return QString(format).replace(u"%@"_s, u"%s"_s).toUtf8();
}

int byteOf(double component)
{
    // Cuts off instead of rounding, so 0.5 gives 127. The clamp catches components outside 0 to 1:
    // 1.2 gives 306 and then 255.
    return std::clamp(int(component * 255), 0, 255);
}

}

std::shared_ptr<QBPDFAnnotationFreeText> QBPDFAnnotationFreeText::annotationWithDictionary(
    const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page)
{
    return make<QBPDFAnnotationFreeText>(dictionary, page);
}

std::shared_ptr<QBPDFAnnotationFreeText> QBPDFAnnotationFreeText::annotationWithContents(
    const QString &contents, const QRectF &rect, const QString &title, const std::shared_ptr<QBPDFPage> &page,
    const std::optional<QBPDFColor> &fillColor)
{
    const auto document = page ? page->document() : nullptr;
    auto box = make<QBPDFAnnotationFreeText>(
        QBPDFMakeDictionaryWithDocument(newEntries(contents, title, u"TextBox"_s, fillColor, document), qbpdf::objectHolder(document)), page);
    box->setLocation(rect.topLeft());
    box->setSize(rect.size());
    return box;
}

// Common start for plain boxes and callouts; a callout adds its own entries to the returned map.
// It holds no rectangle, so the factories set location and size afterwards. Without a fill colour
// there is no C entry.
QBPDFDictionaryMap QBPDFAnnotationFreeText::newEntries(const QString &contents, const QString &title, const QString &subject,
                                                       const std::optional<QBPDFColor> &fillColor,
                                                       const std::shared_ptr<QBPDFDocument> &document)
{
    // A null string is stored as an empty one, so subject, contents and title are present in every
    // new box.
    const auto text = [&](const QString &value) { return QBPDFMakeStringWithDocument(value.isNull() ? u""_s : value, qbpdf::objectHolder(document)); };
    QBPDFDictionaryMap entries{
        {u"Type"_s, QBPDFMakeName(u"Annot"_s)},
        {u"Subtype"_s, QBPDFMakeName(u"FreeText"_s)},
        {u"F"_s, QBPDFMakeInteger(4)},
        {u"Subj"_s, text(subject)},
        {u"Contents"_s, text(contents)},
        {u"T"_s, text(title)},
    };
    if (fillColor)
        entries.insert(u"C"_s, qbpdf::objectArrayFromColor(*fillColor));
    return entries;
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationFreeText::newInstance() const
{
    return std::shared_ptr<QBPDFAnnotation>(new QBPDFAnnotationFreeText);
}

void QBPDFAnnotationFreeText::setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    QBPDFAnnotation::setAnnotDict(dictionary);
    const auto own = annotDict();
    // Changes nothing when contents exist. When they are missing it goes through and removes RC,
    // so the rich text can no longer supply a text colour below.
    setContents(contents());
    m_fillColor = qbpdf::colorFromObjectArray(own->object(u"C"_s));
    // Opaque black is taken as no fill. Clearing the fill then removes C as well, which keeps the
    // entry and the member alike.
    if (m_fillColor && isOpaqueBlack(*m_fillColor))
        m_fillColor.reset();
    if (!m_fillColor)
        setFillColor(std::nullopt);
    const auto appearance = own->stringFor(u"DA"_s);
    // The colour in DA is used for the border here; the text colour comes from DS and RC. The
    // members are assigned directly because the setters would rewrite DA and DS and drop RC while
    // reading.
    m_borderColor = appearance ? qbpdf::FreeTextStyle::fromDefaultAppearance(appearance->stringValue()).color : std::nullopt;
    const auto style = own->stringFor(u"DS"_s);
    m_textColor = (style ? qbpdf::FreeTextStyle::colorFromDefaultStyle(style->stringValue()) : std::nullopt)
                      .value_or(QBPDFColor::blackColor());
    // Rich text is read last, so its colour wins over DS, and DS wins over the black default.
    if (const auto richText = own->stringFor(u"RC"_s)) {
        if (const auto color = qbpdf::FreeTextStyle::colorFromRichText(richText->stringValue()))
            m_textColor = *color;
    }
    qbpdf::fillMissingTexts(*this);
}

// Setting the same text again returns early and so keeps the rich text. A real change removes it,
// since RC would still hold the old words.
void QBPDFAnnotationFreeText::setContents(const QString &contents)
{
    // A missing text never equals one, so a box without contents loses its rich text too.
    if (!contents.isNull() && contents == this->contents())
        return;
    QBPDFAnnotation::setContents(contents);
    removeRichText();
}

void QBPDFAnnotationFreeText::removeRichText()
{
    annotDict()->setObject(u"RC"_s, nullptr);
}

void QBPDFAnnotationFreeText::setFillColor(const std::optional<QBPDFColor> &color)
{
    m_fillColor = color;
    annotDict()->setObject(u"C"_s, color ? qbpdf::objectArrayFromColor(*color) : nullptr);
}

// Font and size are read back from DA and written again with the new colour, because the string is
// replaced as a whole.
void QBPDFAnnotationFreeText::setBorderColor(const std::optional<QBPDFColor> &color)
{
    m_borderColor = color;
    updateDA(fontName(), fontSize(), color);
}

void QBPDFAnnotationFreeText::setTextColor(const QBPDFColor &color)
{
    m_textColor = color;
    updateDS(fontName(), fontSize(), color);
}

// Taken from DA even though DS names a font too, so the two strings must be kept in step.
QString QBPDFAnnotationFreeText::fontName() const
{
    const auto appearance = annotDict()->stringFor(u"DA"_s);
    const auto font = appearance ? qbpdf::FreeTextStyle::fromDefaultAppearance(appearance->stringValue()).fontName : std::nullopt;
    return font ? *font : QBPDFDefaultFont().familyName();
}

double QBPDFAnnotationFreeText::fontSize() const
{
    const auto appearance = annotDict()->stringFor(u"DA"_s);
    const auto size = appearance ? qbpdf::FreeTextStyle::fromDefaultAppearance(appearance->stringValue()).fontSize : std::nullopt;
    // A size of -1 or below counts as missing and gives the default size, while 0 is returned as
    // it is.
    return size && *size > -1 ? *size : QBPDFDefaultFont().size();
}

// Hands the current size and the cached colours to both strings, so that only the name changes.
// setFontSize does the same with the roles of name and size swapped.
void QBPDFAnnotationFreeText::setFontName(const QString &name)
{
    const double size = fontSize();
    updateDA(name, size, m_borderColor);
    updateDS(name, size, m_textColor);
}

void QBPDFAnnotationFreeText::setFontSize(double size)
{
    const QString name = fontName();
    updateDA(name, size, m_borderColor);
    updateDS(name, size, m_textColor);
}

void QBPDFAnnotationFreeText::updateDA(const QString &fontName, double fontSize, const std::optional<QBPDFColor> &color)
{
    // An empty name or a size that is zero, infinite or not a number leaves the former DA in
    // place.
    if (fontName.isEmpty() || fontSize == 0 || !std::isfinite(fontSize))
        return;
    // The name is written escaped, so that blanks and delimiters cannot end it early.
    const QByteArray name = QBPDFObjectName::escapedStringForString(fontName).toUtf8();
    // asprintf does not check its arguments, so their number, order and types must fit the format:
    // three colour components, name and size with a colour, otherwise name and size alone.
    const QString text =
        color ? QString::asprintf(printfFormat(QBPDFAnnotationFreeTextDA).constData(), color->red(), color->green(),
                                  color->blue(), name.constData(), fontSize)
              : QString::asprintf(printfFormat(QBPDFAnnotationFreeTextDANoColor).constData(), name.constData(), fontSize);
    annotDict()->setObject(u"DA"_s, QBPDFMakeString(text));
}

// Unlike DA, this string takes the font name unescaped and the colour as bytes, so pure red
// becomes 255, 0, 0. A size that is not finite is written as 0 instead of stopping the update.
void QBPDFAnnotationFreeText::updateDS(const QString &fontName, double fontSize, const std::optional<QBPDFColor> &color)
{
    const QBPDFColor text = color.value_or(QBPDFColor::blackColor());
    const QString style = QString::asprintf(printfFormat(QBPDFAnnotationFreeTextDS).constData(), fontName.toUtf8().constData(),
                                            std::isfinite(fontSize) ? fontSize : 0.0, byteOf(text.red()),
                                            byteOf(text.green()), byteOf(text.blue()));
    // RC goes in the same edit because setAnnotDict prefers its colour; a leftover entry would
    // override the new DS at the next reading.
    qbpdf::editEntries(*this, [&](QBPDFDictionaryMap &entries) {
        entries.insert(u"DS"_s, QBPDFMakeString(style));
        entries.remove(u"RC"_s);
    });
}

double QBPDFAnnotationFreeText::alpha() const
{
    return annotDict()->numberFor(u"CA"_s).value_or(1.0);
}

// A missing CA reads as 1, so setting 1 on a new box writes nothing.
void QBPDFAnnotationFreeText::setAlpha(double alpha)
{
    if (alpha == this->alpha())
        return;
    m_fillColor = m_fillColor.value_or(QBPDFColor::blackColor()).rgbWithAlpha(alpha);
    annotDict()->setObject(u"CA"_s, QBPDFMakeReal(alpha));
}

quint8 QBPDFAnnotationFreeText::justification() const
{
    // Clamped before the narrowing, so 300 becomes 255 instead of wrapping to 44. A missing entry
    // gives 0.
    return quint8(std::clamp<qint64>(annotDict()->integerFor(u"Q"_s).value_or(0), 0, 255));
}

void QBPDFAnnotationFreeText::setJustification(quint8 justification)
{
    if (justification == this->justification())
        return;
    // The existing drawing shows the old alignment, so it is reset in the same edit.
    qbpdf::editEntries(*this, [&](QBPDFDictionaryMap &entries) {
        entries.insert(u"Q"_s, QBPDFMakeInteger(justification));
        resetAppearance(entries);
    });
}

double QBPDFAnnotationFreeText::strokeWidth() const
{
    return qbpdf::borderStyleOf(*this).width;
}

void QBPDFAnnotationFreeText::setStrokeWidth(double width)
{
    qbpdf::writeBorderWidth(*this, width);
}

QList<double> QBPDFAnnotationFreeText::strokePattern() const
{
    return qbpdf::borderStyleOf(*this).dash;
}

void QBPDFAnnotationFreeText::setStrokePattern(const QList<double> &numbers)
{
    qbpdf::writeBorderDash(*this, numbers);
}

qint64 QBPDFAnnotationFreeText::cloud() const
{
    const auto effect = annotDict()->dictionaryFor(u"BE"_s);
    const auto style = effect ? effect->nameFor(u"S"_s) : nullptr;
    // NaN stands for a missing effect or intensity, so the single finite test below covers both.
    const double intensity = effect ? effect->numberFor(u"I"_s).value_or(qQNaN()) : qQNaN();
    if (!style || style->stringValue() != "C"_L1 || !std::isfinite(intensity))
        return 0;
    // The limits keep the value inside the range of qint64, where the conversion is defined.
    // Fractions are cut off: 1.5 gives 1, and 0.5 gives 0, which means no cloud.
    return qint64(std::clamp(intensity, -9.0e18, 9.0e18));
}

void QBPDFAnnotationFreeText::setCloud(qint64 intensity)
{
    qbpdf::editEntries(*this, [&](QBPDFDictionaryMap &entries) {
        // Zero removes the whole BE entry instead of storing an effect with no strength.
        if (intensity != 0)
            entries.insert(u"BE"_s, QBPDFMakeDictionary({{u"S"_s, QBPDFMakeName(u"C"_s)}, {u"I"_s, QBPDFMakeReal(double(intensity))}}));
        else
            entries.remove(u"BE"_s);
    });
    dropCachedAppearancePDF();
}

// A null text asks for a redraw only: text and style stay as they are, and the font arguments are
// ignored. An empty text that is not null is written like any other.
bool QBPDFAnnotationFreeText::updateText(const QString &text, const QString &fontName, double pointSize)
{
    if (!text.isNull()) {
        // The modification date moves only when the words differ. The style is written in either
        // case, which also removes rich text.
        if (text != contents()) {
            setContents(text);
            setModified(QDateTime::currentDateTime());
        }
        updateDA(fontName, pointSize, m_borderColor);
        updateDS(fontName, pointSize, m_textColor);
    }
    const auto lift = qbpdf::DrawingLift::liftFirstPageWithFontNamed(document(), location(), kFontResourceName.toLatin1());
    // A failed lift keeps the old appearance, but text and style have already been changed by
    // then.
    if (!lift)
        return false;
    m_subs = lift->referenceCopies();
    // The form is placed by the current rectangle, so location and size must be final before the
    // call.
    const auto form = qbpdf::makePlacedFormXObject(*lift, rect());
    // The whole AP entry is replaced, so appearance states other than N are gone afterwards.
    qbpdf::editEntries(*this, [&](QBPDFDictionaryMap &entries) {
        entries.insert(u"AP"_s, QBPDFMakeDictionary({{u"N"_s, QBPDFMakeReference(form)}}));
    });
    dropCachedAppearancePDF();
    return true;
}

// The order matters. setAlpha also changes the cached fill colour, so it has to follow
// setFillColor. The border and text colours are cached first; setFontName and setFontSize then
// rewrite DA and DS with those colours and the source's font. Writing DS removes RC, so the copy
// keeps no rich text.
void QBPDFAnnotationFreeText::copyStyleTo(QBPDFAnnotationFreeText &copy) const
{
    qbpdf::copyTexts(*this, copy);
    copy.setFillColor(m_fillColor);
    copy.setBorderColor(m_borderColor);
    copy.setTextColor(m_textColor);
    copy.setAlpha(alpha());
    copy.setJustification(justification());
    copy.setStrokeWidth(strokeWidth());
    copy.setCloud(cloud());
    copy.setStrokePattern(strokePattern());
    copy.setFontName(fontName());
    copy.setFontSize(fontSize());
    copy.setSubject(subject());
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationFreeText::copy() const
{
    auto copied = std::static_pointer_cast<QBPDFAnnotationFreeText>(QBPDFAnnotation::copy());
    copyStyleTo(*copied);
    return copied;
}

// A colour that is not set is shown as "(null)". The texts go in through one arg call, so percent
// signs in the contents or title are not read as markers.
QString QBPDFAnnotationFreeText::description() const
{
    const auto colorText = [](const std::optional<QBPDFColor> &color) {
        return color ? u"%1 %2 %3 %4"_s.arg(color->red()).arg(color->green()).arg(color->blue()).arg(color->alpha()) : u"(null)"_s;
    };
    return u"contents:'%1'  title:'%2'  fillColor:%3  borderColor:%4  textColor:%5  alpha:%6  fontName:%7  fontSize:%8  "
           u"modified:%9  name:'%10'  subject:'%11'"_s
        .arg(contents(), title(), colorText(m_fillColor), colorText(m_borderColor), colorText(m_textColor),
             QString::number(alpha(), 'f', 1), fontName(), QString::number(fontSize(), 'f', 1),
             modified().toString(Qt::ISODate), name(), subject());
}
