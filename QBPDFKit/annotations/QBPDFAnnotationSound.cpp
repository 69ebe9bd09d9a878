/*
 * Implements sound annotations: an icon on the page plus a sound object held in m_sound and in the
 * Sound entry. Icons are PDF drawing operators kept as text templates; iconStream picks one by
 * name, fills in the colour and wraps it in a form stream, and makeAPDictWithColor makes that
 * stream the normal appearance. Creating, reading, recolouring and copying all draw through
 * iconStream. Code that changes the icon or the dictionary behind it finishes by dropping or
 * replacing the drawing kept from before.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationSound.h>
#include "document/QBPDFDocumentDetail.h"

#include "annotations/AnnotationEditing.h"
#include "annotations/IconStreams.h"

#include <QBPDFKit/annotations/QBPDFAnnotationCaret.h>
#include <QBPDFKit/annotations/QBPDFSound.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/graphics/ColorConversions.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDate.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

// The %@ slot takes the colour operators. It stands before the first q, so the colour outlives
// each q and Q pair and applies to both the speaker and the frame around it.
const QString QBPDFAnnotationSoundAppearanceSpkr = uR"(%@ q 1 0 0 1 12.5 15 cm 0 0 m -6.5 0 l -6.5 -6 l 0 -6 l 0.133 -6 0.26 -6.053 0.354 -6.146 c 5.5 -11.293 l 5.5 5.293 l 0.354 0.146 l 0.26 0.053 0.133 0 0 0 c f Q q 1 0 0 1 19 2.5 cm 0 0 m 0 -0.202 -0.122 -0.385 -0.309 -0.462 c -0.37 -0.487 -0.436 -0.5 -0.5 -0.5 c -0.63 -0.5 -0.758 -0.449 -0.854 -0.354 c -6.707 5.5 l -13.5 5.5 l -13.776 5.5 -14 5.724 -14 6 c -14 13 l -14 13.276 -13.776 13.5 -13.5 13.5 c -6.707 13.5 l -0.854 19.354 l -0.71 19.497 -0.494 19.539 -0.309 19.462 c -0.122 19.385 0 19.202 0 19 c h 2 21.5 m -16 21.5 l -17.657 21.5 -19 20.157 -19 18.5 c -19 0.5 l -19 -1.157 -17.657 -2.5 -16 -2.5 c 2 -2.5 l 3.657 -2.5 5 -1.157 5 0.5 c 5 18.5 l 5 20.157 3.657 21.5 2 21.5 c f Q )"_s;
// The microphone is the caret's icon.
const QString &QBPDFAnnotationSoundAppearanceMic = QBPDFAnnotationCaretAppearance;
// All outlines sit in one q and Q pair and are filled by the one f at the end, so a new subpath
// has to be added before that operator. The first cm moves the origin, which is why many
// coordinates are negative.
const QString QBPDFAnnotationSoundAppearanceEar = uR"(%@ q 1 0 0 1 16.8721 9.3652 cm 0 0 m -1.244 -1.392 -1.267 -2.005 -1.295 -2.78 c -1.305 -3.077 -1.317 -3.386 -1.38 -3.742 c -1.758 -5.91 -3.182 -6.365 -4.31 -6.365 c -6.447 -6.365 -7.372 -4.449 -7.372 -3.472 c -7.372 -3.195 -7.148 -2.972 -6.872 -2.972 c -6.596 -2.972 -6.372 -3.195 -6.372 -3.472 c -6.372 -3.766 -5.992 -5.365 -4.31 -5.365 c -3.182 -5.365 -2.581 -4.812 -2.364 -3.57 c -2.312 -3.265 -2.303 -2.999 -2.294 -2.745 c -2.262 -1.845 -2.231 -0.995 -0.745 0.667 c 0.987 2.602 1.128 3.884 1.128 5.243 c 1.128 6.864 0.592 10.635 -4.372 10.635 c -9.809 10.635 -9.872 5.297 -9.872 5.243 c -9.872 4.967 -10.096 4.743 -10.372 4.743 c -10.648 4.743 -10.872 4.967 -10.872 5.243 c -10.872 5.307 -10.798 11.635 -4.372 11.635 c 0.42 11.635 2.128 8.333 2.128 5.243 c 2.128 3.732 1.965 2.195 0 0 c -7.871 4.855 m -7.795 5.989 -6.94 8.135 -4.247 8.135 c -1.756 8.135 -0.872 6.382 -0.872 4.882 c -0.872 3.545 -1.885 1.568 -4.06 1.568 c -4.585 1.568 -4.958 1.448 -5.167 1.212 c -5.408 0.94 -5.376 0.575 -5.376 0.572 c -5.358 0.406 -5.235 -0.365 -4.435 -0.365 c -4.158 -0.365 -3.935 -0.589 -3.935 -0.865 c -3.935 -1.142 -4.158 -1.365 -4.435 -1.365 c -5.834 -1.365 -6.312 -0.167 -6.37 0.466 c -6.378 0.534 -6.45 1.272 -5.915 1.875 c -5.508 2.335 -4.884 2.568 -4.06 2.568 c -2.423 2.568 -1.872 4.157 -1.872 4.882 c -1.872 5.41 -2.043 7.135 -4.247 7.135 c -6.628 7.135 -6.855 5.027 -6.873 4.787 c -6.895 4.512 -7.143 4.303 -7.407 4.324 c -7.682 4.344 -7.89 4.581 -7.871 4.855 c 4.128 14.635 m -13.872 14.635 l -15.529 14.635 -16.872 13.292 -16.872 11.635 c -16.872 -6.365 l -16.872 -8.022 -15.529 -9.365 -13.872 -9.365 c 4.128 -9.365 l 5.785 -9.365 7.128 -8.022 7.128 -6.365 c 7.128 11.635 l 7.128 13.292 5.785 14.635 4.128 14.635 c f Q )"_s;

std::shared_ptr<QBPDFAnnotationSound> QBPDFAnnotationSound::annotationWithDictionary(
    const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page)
{
    return make<QBPDFAnnotationSound>(dictionary, page);
}

// The icon is drawn in a box that starts at 0,0 and has the size of the rectangle; the position on
// the page comes from setLocation alone. For a rectangle at 100,200 of 24 by 24 the box is 0,0 to
// 24,24.
std::shared_ptr<QBPDFAnnotationSound> QBPDFAnnotationSound::annotationWithRect(const QRectF &rect, const QBPDFColor &color,
                                                                               const std::shared_ptr<QBPDFPage> &page)
{
    // Without a page there is no document, and the holder is then requested for a null one.
    const auto document = page ? page->document() : nullptr;
    const QBPDFDictionaryMap entries{
        {u"Type"_s, QBPDFMakeName(u"Annot"_s)},
        {u"AP"_s, makeAPDictWithColor(color, QRectF(0, 0, rect.width(), rect.height()), u"Speaker"_s)},
        {u"Subtype"_s, QBPDFMakeName(u"Sound"_s)},
        {u"C"_s, qbpdf::objectArrayFromColor(color)},
        {u"M"_s, QBPDFMakeDate(QDateTime::currentDateTime())},
        {u"Name"_s, QBPDFMakeName(u"Speaker"_s)},
        {u"Subj"_s, QBPDFMakeString(u"Sound Attachment"_s)},
    };
    auto sound = make<QBPDFAnnotationSound>(QBPDFMakeDictionaryWithDocument(entries, qbpdf::objectHolder(document)), page);
    sound->setSize(rect.size());
    sound->setLocation(rect.topLeft());
    return sound;
}

std::shared_ptr<QBPDFObjectStream> QBPDFAnnotationSound::iconStream(const QBPDFColor &color, const QRectF &box,
                                                                    const QString &appearanceName)
{
    // A name other than Mic or Ear gets the speaker, so an unknown icon name from a file still
    // yields a drawing.
    const QString &glyph = appearanceName == "Mic"_L1 ? QBPDFAnnotationSoundAppearanceMic
                           : appearanceName == "Ear"_L1 ? QBPDFAnnotationSoundAppearanceEar
                                                        : QBPDFAnnotationSoundAppearanceSpkr;
    // White is the stroke colour and the annotation's colour the non-stroking one. The speaker and
    // ear templates paint with f, so they show the second.
    const QString colors = qbpdf::strokeAndNonStrokeColorOperators(QBPDFColor::whiteColor(), color);
    return qbpdf::iconFormStream(qbpdf::filledIconTemplate(glyph, {colors}), box);
}

std::shared_ptr<QBPDFObjectDictionary> QBPDFAnnotationSound::makeAPDictWithColor(const QBPDFColor &color, const QRectF &box,
                                                                                 const QString &appearanceName)
{
    // The stream goes in as a reference because PDF requires streams to be indirect objects.
    return QBPDFMakeDictionary({{u"N"_s, QBPDFMakeReference(iconStream(color, box, appearanceName))}});
}

// Fills in what a dictionary lacks and keeps what it has. The order matters: colour and Name are
// settled before the appearance is built, since color() and iconName() feed the drawing.
void QBPDFAnnotationSound::setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    QBPDFAnnotation::setAnnotDict(dictionary);
    const auto own = annotDict();
    QBPDFAnnotation::setContents(contents());
    // Reading writes the missing colour only: the file's rectangle and icon stay as they are.
    if (!qbpdf::colorFromObjectArray(own->object(u"C"_s)))
        QBPDFAnnotation::setColor(defaultColor());
    qbpdf::fillMissingTexts(*this);
    if (!own->object(u"Name"_s))
        own->setObject(u"Name"_s, QBPDFMakeName(u"Speaker"_s));
    // An icon is made only when the dictionary has no appearance at all. The same object is given
    // to the member and to the dictionary so that the two agree.
    if (!own->object(u"AP"_s)) {
        const auto appearance = makeAPDictWithColor(color(), qbpdf::smallIconBox(), iconName());
        setAppearance(appearance);
        own->setObject(u"AP"_s, appearance);
    }
    // With no Sound entry m_sound keeps its value; nothing is created in its place.
    if (const auto stream = own->object(u"Sound"_s))
        m_sound = QBPDFSound::soundWithXObject(stream);
    dropCachedAppearancePDF();
}

void QBPDFAnnotationSound::setSound(const std::shared_ptr<QBPDFSound> &sound)
{
    m_sound = sound;
    // A null sound is passed on as a null object, so the entry and the member are cleared
    // together. The modification date moves in either case.
    annotDict()->setObject(u"Sound"_s, sound ? QBPDFMakeReference(sound->xObject()) : nullptr);
    setModified(QDateTime::currentDateTime());
}

// Recolouring also brings the annotation to the small icon size, because the glyph is redrawn for
// that box. The rectangle given at creation therefore keeps its position here but not its size.
void QBPDFAnnotationSound::setColor(const QBPDFColor &color)
{
    QBPDFAnnotation::setColor(color);
    const QRectF box = qbpdf::smallIconBox();
    setSize(box.size());
    // The stream built by iconStream serves just as a source of bytes; the drawing is changed
    // through the annotation's existing dictionary. The cached drawing still shows the old colour
    // and has to go afterwards.
    qbpdf::redrawNormalIcon(*annotDict(), iconStream(color, box, iconName())->storedBytes(), box);
    dropCachedAppearancePDF();
}

QString QBPDFAnnotationSound::iconName() const
{
    // Speaker is the fallback here as in iconStream and setAnnotDict; keep the three in step.
    return qbpdf::iconName(*annotDict(), u"Speaker"_s);
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationSound::copy() const
{
    auto copied = std::static_pointer_cast<QBPDFAnnotationSound>(QBPDFAnnotation::copy());
    // The sound object is shared between original and copy, while the icon is built anew, so
    // recolouring one does not repaint the other.
    copied->m_sound = m_sound;
    qbpdf::installSmallIcon(*copied, makeAPDictWithColor(color(), qbpdf::smallIconBox(), iconName()));
    return copied;
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationSound::newInstance() const
{
    return std::shared_ptr<QBPDFAnnotation>(new QBPDFAnnotationSound);
}
