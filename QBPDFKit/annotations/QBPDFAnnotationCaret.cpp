/*
 * Creates caret annotations for inserted text and draws their icon. The factory turns the colour
 * into operators, fills them into the icon template, wraps the result in a form stream and refers
 * to it from the normal appearance. The icon is drawn for the size of the given rectangle, which
 * is itself applied after the object has been made.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationCaret.h>
#include "document/QBPDFDocumentDetail.h"

#include "annotations/IconStreams.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/graphics/ColorConversions.h>
#include <QBPDFKit/objects/QBPDFObjectDate.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

// The placeholder takes the colour operators and has to stay ahead of the fill. The path runs from
// -18 to 6 across and from -12 to 12 upwards, so the shift by 18 12 places it in a square from 0
// to 24. One f fills all the subpaths by the nonzero winding rule, so their directions decide
// which parts stay open.
const QString QBPDFAnnotationCaretAppearance = uR"(%@ q 1 0 0 1 18 12 cm 0 0 m 0 -3.14 -2.425 -5.719 -5.5 -5.975 c -5.5 -9 l -3 -9 l -3 -10 l -9 -10 l -9 -9 l -6.5 -9 l -6.5 -5.975 l -9.575 -5.719 -12 -3.14 -12 0 c -12 1 l -12 1.276 -11.776 1.5 -11.5 1.5 c -11.224 1.5 -11 1.276 -11 1 c -11 0 l -11 -2.757 -8.757 -5 -6 -5 c -3.243 -5 -1 -2.757 -1 0 c -1 1 l -1 1.276 -0.776 1.5 -0.5 1.5 c -0.224 1.5 0 1.276 0 1 c h -10 6 m -10 8.209 -8.209 10 -6 10 c -3.791 10 -2 8.209 -2 6 c -2 0 l -2 -2.209 -3.791 -4 -6 -4 c -8.209 -4 -10 -2.209 -10 0 c h 3 12 m -15 12 l -16.657 12 -18 10.657 -18 9 c -18 -9 l -18 -10.657 -16.657 -12 -15 -12 c 3 -12 l 4.657 -12 6 -10.657 6 -9 c 6 9 l 6 10.657 4.657 12 3 12 c f Q )"_s;

std::shared_ptr<QBPDFAnnotationCaret> QBPDFAnnotationCaret::annotationWithDictionary(
    const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page)
{
    return make<QBPDFAnnotationCaret>(dictionary, page);
}

// The appearance box starts at 0, 0 because a form has its own coordinates; only the size of the
// rectangle matters to it. The page may be null, and the document is then null as well.
std::shared_ptr<QBPDFAnnotationCaret> QBPDFAnnotationCaret::annotationWithRect(const QRectF &rect, const QBPDFColor &color,
                                                                               const std::shared_ptr<QBPDFPage> &page)
{
    const auto document = page ? page->document() : nullptr;
    const QBPDFDictionaryMap entries{
        {u"Type"_s, QBPDFMakeName(u"Annot"_s)},
        {u"Subtype"_s, QBPDFMakeName(u"Caret"_s)},
        {u"AP"_s, makeAPDictWithColor(color, QRectF(0, 0, rect.width(), rect.height()))},
        {u"C"_s, qbpdf::objectArrayFromColor(color)},
        {u"M"_s, QBPDFMakeDate(QDateTime::currentDateTime())},
        {u"Subj"_s, QBPDFMakeString(u"Inserted Text"_s)},
    };
    auto caret = make<QBPDFAnnotationCaret>(QBPDFMakeDictionaryWithDocument(entries, qbpdf::objectHolder(document)), page);
    caret->setSize(rect.size());
    caret->setLocation(rect.topLeft());
    return caret;
}

std::shared_ptr<QBPDFObjectStream> QBPDFAnnotationCaret::iconStream(const QBPDFColor &color, const QRectF &box)
{
    // White is the stroke colour and the given colour the fill. The template only fills, so white
    // does not show.
    const QString colors = qbpdf::strokeAndNonStrokeColorOperators(QBPDFColor::whiteColor(), color);
    return qbpdf::iconFormStream(qbpdf::filledIconTemplate(QBPDFAnnotationCaretAppearance, {colors}), box);
}

std::shared_ptr<QBPDFObjectDictionary> QBPDFAnnotationCaret::makeAPDictWithColor(const QBPDFColor &color, const QRectF &box)
{
    // A PDF stream has to be an indirect object, so the dictionary holds a reference to it.
    return QBPDFMakeDictionary({{u"N"_s, QBPDFMakeReference(iconStream(color, box))}});
}

QString QBPDFAnnotationCaret::tooltip() const
{
    // Both values go into one arg call, so a "%2" inside the title is not replaced by the
    // contents.
    return u"%1\n\n%2"_s.arg(title(), contents());
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationCaret::newInstance() const
{
    return std::shared_ptr<QBPDFAnnotation>(new QBPDFAnnotationCaret);
}
