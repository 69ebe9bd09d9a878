/*
 * Builds and changes the entries of annotation dictionaries. A change of border width or dash
 * reads the present stroke with borderStyleOf(), alters one part and hands the whole to
 * writeBorderStyle(), which writes the style and resets the appearance in a single edit. The
 * remaining functions supply the entries of new annotations and carry appearance and texts over to
 * copies.
 */
#include "annotations/AnnotationEditing.h"
#include "document/QBPDFDocumentDetail.h"

#include <QBPDFKit/annotations/BorderStyle.h>
#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/annotations/QBPDFAnnotationShape.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/graphics/ColorConversions.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include "objects/ObjectGraph.h"
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>

#include <QUuid>

using namespace Qt::StringLiterals;

namespace qbpdf {

void editEntries(QBPDFAnnotation &annotation, const std::function<void(QBPDFDictionaryMap &)> &change)
{
    QBPDFDictionaryMap entries = annotation.annotDict()->dictionaryValue();
    // The annotation still has its old entries while `change` runs; what is to last must go into
    // the map, which replaces them afterwards.
    change(entries);
    annotation.annotDict()->setDictionaryValue(entries);
}

void fillMissingTexts(QBPDFAnnotation &annotation)
{
    const auto dictionary = annotation.annotDict();
    // One read from a file keeps its entries: saving it unchanged writes it unchanged.
    if (dictionary->objectNumber() != 0)
        return;
    // Presence is tested, not content: an empty text counts as there, and a second call does not
    // move a date set by the first.
    if (!dictionary->object(u"M"_s))
        annotation.setModified(QDateTime::currentDateTime());
    if (!dictionary->object(u"NM"_s))
        annotation.setName(u""_s);
    if (!dictionary->object(u"Subj"_s))
        annotation.setSubject(u""_s);
    if (!dictionary->object(u"T"_s))
        annotation.setTitle(u""_s);
}

QBPDFDictionaryMap newAnnotationEntries(const QString &subtype, const QBPDFColor &color, const QString &contents,
                                        const QString &title, const std::shared_ptr<QBPDFDocument> &document)
{
    const QString uniqueName = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // A null contents or title is written as an empty text, so both entries are present in every
    // new annotation.
    return {
        {u"Type"_s, QBPDFMakeName(u"Annot"_s)},
        {u"Subtype"_s, QBPDFMakeName(subtype)},
        {u"C"_s, objectArrayFromColor(color)},
        {u"Contents"_s, QBPDFMakeString(contents.isNull() ? u""_s : contents)},
        {u"NM"_s, QBPDFMakeStringWithDocument(uniqueName, qbpdf::objectHolder(document))},
        {u"T"_s, QBPDFMakeStringWithDocument(title.isNull() ? u""_s : title, qbpdf::objectHolder(document))},
    };
}

void giveCopyItsOwnAppearance(QBPDFAnnotation &copy, bool sourceCanRedraw)
{
    QBPDFDictionaryMap entries = copy.annotDict()->dictionaryValue();
    if (const QBPDFObjectPtr appearance = entries.value(u"AP"_s); appearance && !sourceCanRedraw) {
        // The first duplicate stands for the appearance itself. When nothing was duplicated, the
        // entry stays as it was.
        const QBPDFArrayList duplicates = ObjectGraph::duplicateSubtreeFor(appearance);
        if (!duplicates.isEmpty())
            entries.insert(u"AP"_s, duplicates.first());
    }
    copy.annotDict()->setDictionaryValue(entries);
}

void writeBorderStyle(QBPDFAnnotation &annotation, const BorderStyle &stroke)
{
    editEntries(annotation, [&](QBPDFDictionaryMap &entries) {
        entries.insert(u"BS"_s, QBPDFAnnotationShape::makeBorderStyleDict(BorderStyle::styleForDash(stroke.dash), stroke.width,
                                                                        stroke.dash));
        // Works on the map of this edit, because a change made directly to the dictionary would be
        // overwritten when the map is put back.
        annotation.resetAppearance(entries);
    });
}

BorderStyle borderStyleOf(const QBPDFAnnotation &annotation)
{
    const auto dictionary = annotation.annotDict();
    const QBPDFObjectPtr style = dictionary->object(u"BS"_s);
    // Without a border style, the older /Border [h v width [dash]] gives width and dash.
    const auto border = style ? nullptr : dictionary->arrayFor(u"Border"_s);
    const QBPDFArrayList entries = border ? border->arrayValue() : QBPDFArrayList();
    // "BS" wins over "Border" whenever it is there. A "Border" with fewer than three entries, or
    // whose third is no number, gives no width, and the reader below then gets a null style.
    const auto width = entries.size() >= 3 && entries[2] ? entries[2]->asNumber() : std::nullopt;
    if (!width)
        return QBPDFAnnotationShape::extractStrokeFromBorderStyleDict(style);
    const auto dash = entries.size() >= 4 && entries[3] ? entries[3]->asArray() : nullptr;
    QList<double> lengths;
    // An entry that is not a number counts as 0, so the lengths after it keep their places in the
    // pattern.
    for (const QBPDFObjectPtr &length : dash ? dash->arrayValue() : QBPDFArrayList())
        lengths.append(length ? length->asNumber().value_or(0) : 0);
    // Passing through a made dictionary lets one reader produce the stroke for both forms: [0 0 2
    // [3 1]] is read as style D, width 2 and dash 3 1, and [0 0 2] as style S with width 2.
    return QBPDFAnnotationShape::extractStrokeFromBorderStyleDict(
        QBPDFAnnotationShape::makeBorderStyleDict(lengths.isEmpty() ? u"S"_s : u"D"_s, *width, lengths));
}

void writeBorderWidth(QBPDFAnnotation &annotation, double width)
{
    // An annotation that had only a "Border" gets a "BS" with the same dash here, and from then on
    // the "BS" is what is read.
    BorderStyle changed = borderStyleOf(annotation);
    changed.width = width;
    writeBorderStyle(annotation, changed);
}

void writeBorderDash(QBPDFAnnotation &annotation, const QList<double> &numbers)
{
    BorderStyle changed = borderStyleOf(annotation);
    // An empty list makes the stroke solid, since writeBorderStyle() takes the style from the
    // dash.
    changed.dash = BorderStyle::dashFromNumbers(numbers, BorderStyle::kMaxDashCount);
    writeBorderStyle(annotation, changed);
}

void copyTexts(const QBPDFAnnotation &source, QBPDFAnnotation &copy)
{
    copy.setContents(source.contents());
    copy.setModified(source.modified());
    // An empty name leaves the copy the name it has, while contents and date above are set
    // whatever they are. The title is tested for null only, so an empty title is copied.
    if (!source.name().isEmpty())
        copy.setName(source.name());
    if (!source.title().isNull())
        copy.setTitle(source.title());
}

}
