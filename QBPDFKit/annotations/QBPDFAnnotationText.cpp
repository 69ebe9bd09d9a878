/*
 * Builds text notes, either from new contents or from an existing dictionary, and keeps the fill
 * colour in step with the "C" entry and the icons under "AP". Both icons come from one speech
 * bubble template filled with different colours: the closed look is the normal appearance "N", the
 * open look the down appearance "D". A new colour rewrites those streams and then drops the icon
 * data cached from them. The cached data is fetched again when an icon is next asked for.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationText.h>

#include "annotations/AnnotationEditing.h"
#include "annotations/IconStreams.h"
#include "resources/QBPDFBundle.h"

#include <QBPDFKit/annotations/QBPDFAnnotationPopup.h>
#include <QBPDFKit/graphics/ColorConversions.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

namespace {

// A rounded speech bubble with its tail at the lower left, drawn in a y-down space.
const QString kBubble = uR"(3.5166 -1.14258 m 3.5166 -1.14258 12.2998 -4.75391 12.2998 -4.75391 c 12.2998 -4.75391 16.20508 -4.75391 16.20508 -4.75391 c 17.93164 -4.75391 19.33008 -6.00391 19.33008 -7.73047 c 19.33008 -7.73047 19.33008 -13.19385 19.33008 -13.19385 c 19.33008 -14.91895 17.93164 -16.46631 16.20508 -16.46631 c 16.20508 -16.46631 3.7085 -16.46631 3.7085 -16.46631 c 1.98291 -16.46631 0.58398 -14.91895 0.58398 -13.19385 c 0.58398 -13.19385 0.58398 -7.73047 0.58398 -7.73047 c 0.58398 -6.27441 1.58008 -5.10059 2.92725 -4.75391 c 2.92725 -4.75391 7.61475 -4.75391 7.61475 -4.75391 c 7.61475 -4.75391 3.5166 -1.14258 3.5166 -1.14258 c)"_s;

// The first placeholder takes the colours for the filled bubble, the second those set before the
// outline. The path appears twice because painting it with f uses it up. The matrix flips y, so
// the bubble's top at -16.46631 lands at 16.46631.
const QString kButton = u"%@ 1 0 0 -1 0 0 cm 0 i "_s + kBubble + u" h f %@ 1 w 4 M 0 j 0 J []0 d "_s + kBubble + u" h S"_s;

// The open look strokes in the note's colour over a black fill; the closed look below has the two
// the other way round.
QByteArray openContent(const QBPDFColor &color)
{
    return qbpdf::filledIconTemplate(QBPDFAnnotationTextButtonOpen,
                                     {qbpdf::strokeAndNonStrokeColorOperators(color, QBPDFColor::blackColor()),
                                      qbpdf::strokeAndNonStrokeColorOperators(std::nullopt, color)});
}

QByteArray closedContent(const QBPDFColor &color)
{
    return qbpdf::filledIconTemplate(QBPDFAnnotationTextButtonClosed,
                                     {qbpdf::strokeAndNonStrokeColorOperators(QBPDFColor::blackColor(), color),
                                      qbpdf::strokeAndNonStrokeColorOperators(std::nullopt, QBPDFColor::blackColor())});
}

}

// Both looks share the template and differ only in the colours filled in. These definitions must
// stay below kButton, as kButton must stay below kBubble: objects in one source file are
// initialized in the order they are written, and a copy taken earlier would be empty.
const QString QBPDFAnnotationTextButtonOpen = kButton;
const QString QBPDFAnnotationTextButtonClosed = kButton;

std::shared_ptr<QBPDFAnnotationText> QBPDFAnnotationText::annotationWithDictionary(
    const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page)
{
    return make<QBPDFAnnotationText>(dictionary, page);
}

// Two rectangles are in play: iconRect places and sizes the note itself, rect goes to its popup.
// Without a fill colour the default note colour is used.
std::shared_ptr<QBPDFAnnotationText> QBPDFAnnotationText::annotationWithContents(
    const QString &contents, const QRectF &rect, const QString &title, const std::shared_ptr<QBPDFPage> &page,
    const QRectF &iconRect, const std::optional<QBPDFColor> &fillColor)
{
    const QBPDFColor color = fillColor.value_or(defaultTextNoteColor());
    // The icon is drawn in its own space from the origin, so only the size of iconRect matters
    // here; its position is set on the note below.
    const auto appearance = makeAPDictWithColor(color, QRectF(0, 0, iconRect.width(), iconRect.height()));
    const QBPDFDictionaryMap entries{
        {u"AP"_s, appearance},
        {u"C"_s, qbpdf::objectArrayFromColor(color)},
        {u"Contents"_s, QBPDFMakeString(contents)},
        {u"Subj"_s, QBPDFMakeString(QBPDFLocalizedString(u"Note"_s))},
        {u"Subtype"_s, QBPDFMakeName(u"Text"_s)},
        {u"T"_s, QBPDFMakeString(title)},
        {u"Type"_s, QBPDFMakeName(u"Annot"_s)},
    };
    auto note = make<QBPDFAnnotationText>(QBPDFMakeDictionary(entries), page);
    note->setAppearance(appearance);
    note->setLocation(iconRect.topLeft());
    note->setSize(iconRect.size());
    note->createDefaultPopupWithRect(rect);
    return note;
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationText::copy() const
{
    auto copied = std::static_pointer_cast<QBPDFAnnotationText>(QBPDFAnnotation::copy());
    // The copy needs icon streams of its own: setFillColor rewrites streams in place, so with
    // shared ones recolouring one note would recolour the other. Whatever look the copied "AP" had
    // is replaced by the standard bubble.
    const auto appearance = makeAPDictWithColor(copied->fillColor(), copied->iconBox());
    copied->setAppearance(appearance);
    copied->annotDict()->setObject(u"AP"_s, appearance);
    // The popup is copied as well and tied to the new note, so the two notes do not share one.
    if (popup())
        std::static_pointer_cast<QBPDFAnnotationPopup>(popup()->copy())->setParent(copied);
    return copied;
}

std::shared_ptr<QBPDFObjectStream> QBPDFAnnotationText::openButtonStream(const QBPDFColor &color, const QRectF &box)
{
    return qbpdf::iconFormStream(openContent(color), box);
}

std::shared_ptr<QBPDFObjectStream> QBPDFAnnotationText::closedButtonStream(const QBPDFColor &color, const QRectF &box)
{
    return qbpdf::iconFormStream(closedContent(color), box);
}

std::shared_ptr<QBPDFObjectDictionary> QBPDFAnnotationText::makeAPDictWithColor(const QBPDFColor &color, const QRectF &box)
{
    return QBPDFMakeDictionary({{u"D"_s, QBPDFMakeReference(openButtonStream(color, box))},
                                {u"N"_s, QBPDFMakeReference(closedButtonStream(color, box))}});
}

QBPDFColor QBPDFAnnotationText::defaultTextNoteColor()
{
    // A light yellow, about 0.99, 1.0 and 0.49 on the 0 to 1 scale.
    return QBPDFColor::colorWithRed(252 / 255.0, 254 / 255.0, 124 / 255.0);
}

void QBPDFAnnotationText::setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    // The base must take the dictionary first, since all that follows reads it back through
    // annotDict().
    QBPDFAnnotation::setAnnotDict(dictionary);
    const auto own = annotDict();
    QBPDFAnnotation::setContents(contents());
    // A missing or unreadable "C" is replaced by the default and written back, so the dictionary
    // and m_fillColor agree from here on.
    if (const auto color = qbpdf::colorFromObjectArray(own->object(u"C"_s))) {
        m_fillColor = *color;
    } else {
        m_fillColor = defaultTextNoteColor();
        own->setObject(u"C"_s, qbpdf::objectArrayFromColor(m_fillColor));
    }
    qbpdf::fillMissingTexts(*this);
    // Icons are made only when the dictionary has none; a look that came with the note is kept.
    // The colour must be settled before this step.
    if (!own->object(u"AP"_s))
        setAppearance(makeAPDictWithColor(m_fillColor, iconBox()));
}

void QBPDFAnnotationText::setFillColor(const QBPDFColor &color)
{
    m_fillColor = color;
    const auto own = annotDict();
    own->setObject(u"C"_s, qbpdf::objectArrayFromColor(color));
    const auto appearance = own->dictionaryFor(u"AP"_s);
    // Without an "AP" there is nothing to redraw, and only the colour is stored.
    if (appearance) {
        qbpdf::replaceIconStream(appearance->object(u"N"_s), closedContent(color), iconBox());
        qbpdf::replaceIconStream(appearance->object(u"D"_s), openContent(color), iconBox());
    }
    // The icon data was taken from the old streams; if it were kept, openIcon and closedIcon would
    // go on returning the former colour.
    m_openIcon.clear();
    m_closedIcon.clear();
    dropCachedAppearancePDF();
}

QByteArray QBPDFAnnotationText::openIcon()
{
    // Empty means not fetched yet. A note without a "D" look shows the closed icon instead, and
    // that result is then cached as the open one.
    if (m_openIcon.isEmpty())
        m_openIcon = iconOfState(u"D"_s);
    if (m_openIcon.isEmpty())
        m_openIcon = closedIcon();
    return m_openIcon;
}

QByteArray QBPDFAnnotationText::closedIcon()
{
    if (m_closedIcon.isEmpty())
        m_closedIcon = iconOfState(u"N"_s);
    return m_closedIcon;
}

QByteArray QBPDFAnnotationText::iconOfState(const QString &state)
{
    // The base keeps each look under its own name (and sub-state), and a recolouring drops them.
    return pdfDataForAppearance(state);
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationText::newInstance() const
{
    return std::shared_ptr<QBPDFAnnotation>(new QBPDFAnnotationText);
}
