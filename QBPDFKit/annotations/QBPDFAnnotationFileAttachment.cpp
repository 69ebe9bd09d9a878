/*
 * Ties a file to a small icon on the page and keeps the dictionary, the file object and the
 * drawing in step. The factory assembles a new dictionary, while setAnnotDict takes over an
 * existing one, builds m_file from its FS entry and fills in a missing colour, name or appearance.
 * The drawing follows from the Name entry: iconName reads it, iconStream picks the matching glyph
 * and the result becomes the normal appearance. Changing the colour and copying both redraw the
 * icon in the small icon box. The file is held twice, in m_file and in FS, so replace it through
 * setFile.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationFileAttachment.h>
#include "document/QBPDFDocumentDetail.h"

#include "annotations/AnnotationEditing.h"
#include "annotations/IconStreams.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/files/QBPDFFile.h>
#include <QBPDFKit/graphics/ColorConversions.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDate.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>

using namespace Qt::StringLiterals;

namespace {

// Background shared by the four icons. The shift by 24 12 places a circle of radius 12 in a square
// from 0 to 24. The colours stand before the q, so they outlast the Q and also apply to the glyph
// strokes that are appended.
const QString kDisc = u"%@ q 1 0 0 1 24 12 cm 1 0 0 -1 0 0 cm 0 0 m 0 -6.627 -5.372 -12 -12 -12 c -18.628 -12 -24 -6.627 -24 0 c -24 6.627 -18.628 12 -12 12 c -5.372 12 0 6.627 0 0 c f Q"_s;

}

// Constants of one source file are initialised from top to bottom, so kDisc has to stay above the
// strings built from it. The blank at the start of each appended part keeps its first operator
// apart from the closing Q of the disc.
const QString QBPDFAnnotationFileAttachmentAppearance = kDisc + u" 0.896 w 4 M q 1 0 0 1 9.7866 18.4189 cm 0 0 m 0 -8.954 l 0 -10.412 0.805 -11.753 2.263 -11.753 c 2.347 -11.753 l 3.806 -11.753 4.554 -10.506 4.554 -9.047 c 4.554 1.286 l 4.554 2.745 3.078 3.929 1.62 3.929 c -0.474 3.868 -1.635 2.153 -1.635 0.046 c -1.635 -12.919 l -1.635 -15.064 0.103 -16.802 2.25 -16.802 c 4.395 -16.802 6.132 -15.063 6.132 -12.919 c 6.132 -2.35 l S Q"_s;
const QString QBPDFAnnotationFileAttachmentAppearanceTag = kDisc + u" q 1 0 0 1 21 12 cm 0 0 m -4 5 l -16 5 l -16 -4.5 l -4 -4.5 l 0 0 l h S Q q 1 0 0 1 6.5 14 cm 0 0 m 8 0 l S Q q 1 0 0 1 6.5 11 cm 0 0 m 6 0 l S Q"_s;
// The axes are stroked before "3 w", so only the three bars get the thick line.
const QString QBPDFAnnotationFileAttachmentAppearanceGraph = kDisc + u" q 1 0 0 1 5 20.5 cm 0 0 m 0 -15 l 15.5 -15 l S Q 3 w q 1 0 0 1 9 16.5 cm 0 0 m 0 -11 l S Q q 1 0 0 1 13 18.5 cm 0 0 m 0 -13 l S Q q 1 0 0 1 17 14.5 cm 0 0 m 0 -9 l S Q"_s;
// "1 J" gives the needle round ends, and "0 J" returns to flat ends for the two sides of the pin.
const QString QBPDFAnnotationFileAttachmentAppearancePushpin = kDisc + u" q 1 0 0 1 7 20 cm 0 0 m 10 0 l S Q q 1 0 0 1 7.5 12 cm 0 0 m 9 0 l S Q 1 J q 1 0 0 1 12 12 cm 0 0 m 0 -10 l S Q 0 J q 1 0 0 1 9 12 cm 0 0 m 0 8 l S Q q 1 0 0 1 15 20 cm 0 0 m 0 -8 l S Q"_s;

std::shared_ptr<QBPDFAnnotationFileAttachment> QBPDFAnnotationFileAttachment::annotationWithDictionary(
    const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page)
{
    return make<QBPDFAnnotationFileAttachment>(dictionary, page);
}

// The name Paperclip appears twice, in the drawing and in the Name entry. Both must agree, because
// later redraws choose the glyph from Name. The rectangle is applied after the object has been
// made.
std::shared_ptr<QBPDFAnnotationFileAttachment> QBPDFAnnotationFileAttachment::annotationWithFile(
    const std::shared_ptr<QBPDFFile> &file, const QRectF &rect, const QBPDFColor &color, const std::shared_ptr<QBPDFPage> &page)
{
    const auto document = page ? page->document() : nullptr;
    QBPDFDictionaryMap entries{
        {u"Type"_s, QBPDFMakeName(u"Annot"_s)},
        {u"AP"_s, makeAPDictWithColor(color, QRectF(0, 0, rect.width(), rect.height()), u"Paperclip"_s)},
        {u"Subtype"_s, QBPDFMakeName(u"FileAttachment"_s)},
        {u"C"_s, qbpdf::objectArrayFromColor(color)},
        {u"M"_s, QBPDFMakeDate(QDateTime::currentDateTime())},
        {u"Name"_s, QBPDFMakeName(u"Paperclip"_s)},
        {u"Subj"_s, QBPDFMakeString(u"File Attachment"_s)},
    };
    // The file's name serves as the contents. Without a file both entries are left out.
    if (file) {
        entries.insert(u"FS"_s, file->nodeDict());
        entries.insert(u"Contents"_s, QBPDFMakeString(file->name()));
    }
    auto attachment = make<QBPDFAnnotationFileAttachment>(QBPDFMakeDictionaryWithDocument(entries, qbpdf::objectHolder(document)), page);
    attachment->setSize(rect.size());
    attachment->setLocation(rect.topLeft());
    return attachment;
}

std::shared_ptr<QBPDFObjectStream> QBPDFAnnotationFileAttachment::iconStream(const QBPDFColor &color, const QRectF &box,
                                                                             const QString &appearanceName)
{
    // Names are compared with case, and any unknown one, "PushPin" included, gets the pushpin
    // drawing.
    const QString &glyph = appearanceName == "Paperclip"_L1 ? QBPDFAnnotationFileAttachmentAppearance
                           : appearanceName == "Tag"_L1     ? QBPDFAnnotationFileAttachmentAppearanceTag
                           : appearanceName == "Graph"_L1   ? QBPDFAnnotationFileAttachmentAppearanceGraph
                                                            : QBPDFAnnotationFileAttachmentAppearancePushpin;
    const QString colors = qbpdf::strokeAndNonStrokeColorOperators(QBPDFColor::whiteColor(), color);
    return qbpdf::iconFormStream(qbpdf::filledIconTemplate(glyph, {colors}), box);
}

std::shared_ptr<QBPDFObjectDictionary> QBPDFAnnotationFileAttachment::makeAPDictWithColor(const QBPDFColor &color,
                                                                                          const QRectF &box,
                                                                                          const QString &appearanceName)
{
    // Only the normal state is given; PDF viewers use it for the rollover and down states too.
    return QBPDFMakeDictionary({{u"N"_s, QBPDFMakeReference(iconStream(color, box, appearanceName))}});
}

// Completes a dictionary after the base class has taken it over. The colour has to be settled
// before the appearance is made, since the icon is drawn with color(). An appearance that is
// already there is kept.
void QBPDFAnnotationFileAttachment::setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    QBPDFAnnotation::setAnnotDict(dictionary);
    const auto own = annotDict();
    QBPDFAnnotation::setContents(contents());
    const auto specification = own->dictionaryFor(u"FS"_s);
    // shared_from_this needs an object already owned by a shared pointer, so this must not run
    // from a constructor. If FS yields no dictionary, there is no file object.
    m_file = specification ? QBPDFFile::fileWithDictionary(specification, shared_from_this(), pdfDocument()) : nullptr;
    // Reading writes the missing colour only: the file's rectangle and icon stay as they are.
    if (!qbpdf::colorFromObjectArray(own->object(u"C"_s)))
        QBPDFAnnotation::setColor(defaultColor());
    qbpdf::fillMissingTexts(*this);
    if (!own->object(u"Name"_s))
        own->setObject(u"Name"_s, QBPDFMakeName(u"PushPin"_s));
    if (!own->object(u"AP"_s)) {
        const auto appearance = makeAPDictWithColor(color(), qbpdf::smallIconBox(), iconName());
        setAppearance(appearance);
        own->setObject(u"AP"_s, appearance);
    }
    // A rendering cached for the earlier dictionary would no longer match.
    dropCachedAppearancePDF();
}

// Updates the member, the file's link back to this annotation and the FS entry together. A null
// file clears the member and passes null for FS.
void QBPDFAnnotationFileAttachment::setFile(const std::shared_ptr<QBPDFFile> &file)
{
    m_file = file;
    if (file)
        file->setAnnotation(shared_from_this());
    annotDict()->setObject(u"FS"_s, file ? file->nodeDict() : nullptr);
}

void QBPDFAnnotationFileAttachment::setColor(const QBPDFColor &color)
{
    QBPDFAnnotation::setColor(color);
    const QRectF box = qbpdf::smallIconBox();
    // The annotation takes the size of the small icon box, whatever size it had before. The new
    // drawing is made for that same box.
    setSize(box.size());
    qbpdf::redrawNormalIcon(*annotDict(), iconStream(color, box, iconName())->storedBytes(), box);
    dropCachedAppearancePDF();
}

QString QBPDFAnnotationFileAttachment::iconName() const
{
    // The fallback matches the name written by setAnnotDict and the last branch of iconStream.
    return qbpdf::iconName(*annotDict(), u"PushPin"_s);
}

// The copy does not share m_file. It gets a new file object around the specification returned by
// copyResourcesFor, linked to the copy rather than to this annotation.
std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationFileAttachment::copy() const
{
    auto copied = std::static_pointer_cast<QBPDFAnnotationFileAttachment>(QBPDFAnnotation::copy());
    if (m_file) {
        QSet<quint32> copiedNumbers;
        const QBPDFObjectPtr specification = copyResourcesFor(m_file->nodeDict(), page(), copiedNumbers);
        const auto dictionary = specification ? specification->asDictionary() : nullptr;
        // If no dictionary comes back, the copy is left without a file.
        copied->setFile(dictionary ? QBPDFFile::fileWithDictionary(dictionary, copied, m_file->document()) : nullptr);
    }
    // The icon is drawn anew from this annotation's colour and icon name, so the copy does not
    // reuse the appearance stream.
    qbpdf::installSmallIcon(*copied, makeAPDictWithColor(color(), qbpdf::smallIconBox(), iconName()));
    return copied;
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationFileAttachment::newInstance() const
{
    return std::shared_ptr<QBPDFAnnotation>(new QBPDFAnnotationFileAttachment);
}
