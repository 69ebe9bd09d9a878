/*
 * Turns the first page of a drawing PDF into content and resources that a form XObject can hold.
 * liftFirstPage joins the page's streams, passes them through ContentLifter, wraps the result in a
 * move to `location`, and copies the resources the lifter reports as used. The variant with a font
 * name first looks up the drawing's font with firstFontName and passes it on as a rename.
 * makePlacedFormXObject builds the form from a finished lift, through the same formXObject helper
 * that serves the two plain makers.
 */
#include "annotations/DrawingLift.h"

#include "annotations/ContentLifter.h"
#include "content/ContentTokenizer.h"

#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include "objects/ObjectGraph.h"
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/QBPDFException.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

// The resource categories whose entries content refers to by name. "ProcSet" is an array without
// such names, so it is not copied; makePlacedFormXObject adds a new one.
const QStringList kResourceCategories = {u"ExtGState"_s, u"ColorSpace"_s, u"Pattern"_s, u"Shading"_s,
                                         u"XObject"_s,   u"Font"_s,       u"Properties"_s};

std::shared_ptr<QBPDFObjectDictionary> firstPageDictionary(const std::shared_ptr<QBPDFDocument> &drawing)
{
    if (!drawing || drawing->pages().isEmpty())
        return nullptr;
    return drawing->pages().first()->pageDictionary();
}

QByteArray decodedStream(const QBPDFObjectPtr &object)
{
    // A missing object, one that is not a stream and a stream without decoded data all give empty
    // bytes, so pageContent can join the parts without checks of its own.
    const QBPDFObjectPtr resolved = object ? object->resolvedObject() : nullptr;
    if (!resolved || resolved->objectType() != QBPDFObjectTypeStream)
        return {};
    const auto data = std::static_pointer_cast<QBPDFObjectStream>(resolved)->decodedData();
    return data ? data->data() : QByteArray();
}

// The page's content streams decoded and joined, one line end between two streams.
QByteArray pageContent(const std::shared_ptr<QBPDFObjectDictionary> &page)
{
    const QBPDFObjectPtr contents = page->object(u"Contents"_s);
    if (!contents || contents->objectType() != QBPDFObjectTypeArray)
        return decodedStream(contents);
    QByteArray joined;
    for (const QBPDFObjectPtr &part : contents->arrayValue()) {
        // Without the line end, a stream ending in "Q" and a next one starting with "q" would run
        // together into the unknown operator "Qq".
        if (!joined.isEmpty())
            joined += '\n';
        joined += decodedStream(part);
    }
    return joined;
}

std::shared_ptr<QBPDFObjectDictionary> pageResources(const std::shared_ptr<QBPDFObjectDictionary> &page)
{
    // "Resources" can be inherited in the page tree, so the page's own dictionary is not enough to
    // find it.
    const QBPDFObjectPtr resources = page->objectFromAncestorsForKey(u"Resources"_s);
    const QBPDFObjectPtr resolved = resources ? resources->resolvedObject() : nullptr;
    return resolved ? resolved->asDictionary() : nullptr;
}

// A colour space that sets patterns: "/Pattern" itself or [/Pattern base].
bool isPatternSpace(const std::shared_ptr<QBPDFObjectDictionary> &colorSpaces, QByteArrayView name)
{
    if (name == "Pattern")
        return true;
    const QBPDFObjectPtr space = colorSpaces ? colorSpaces->object(QString::fromLatin1(name)) : nullptr;
    const QBPDFObjectPtr resolved = space ? space->resolvedObject() : nullptr;
    if (!resolved)
        return false;
    const auto array = resolved->asArray();
    // A space with parameters is an array led by its family name, while a plain one is the name
    // itself. For [/Pattern /DeviceRGB] the first element is what counts.
    const QBPDFObjectPtr family = array ? array->object(qsizetype(0)) : resolved;
    const QBPDFObjectPtr familyName = family ? family->resolvedObject() : nullptr;
    return familyName && familyName->objectType() == QBPDFObjectTypeName && familyName->stringValue() == "Pattern"_L1;
}

// Pattern space is the form's own space, in which the lifted content is moved by `location`.
void shiftPattern(const QBPDFObjectPtr &copy, QPointF location)
{
    const auto pattern = std::dynamic_pointer_cast<QBPDFObject>(copy ? copy->resolvedObject() : nullptr);
    if (!pattern || (pattern->objectType() != QBPDFObjectTypeDictionary && pattern->objectType() != QBPDFObjectTypeStream))
        return;
    const QBPDFObjectPtr matrix = pattern->object(u"Matrix"_s);
    QTransform transform;
    if (matrix && matrix->objectType() == QBPDFObjectTypeArray && matrix->arrayValue().size() == 6) {
        const QBPDFArrayList values = matrix->arrayValue();
        // An entry that is missing or no number counts as 0, so a damaged matrix still gives six
        // values.
        const auto at = [&](int i) { return values[i] ? values[i]->asNumber().value_or(0) : 0.0; };
        transform = QTransform(at(0), at(1), at(2), at(3), at(4), at(5));
    }
    // The translation comes last in the product, so the pattern's own scale does not touch it: [2
    // 0 0 2 3 4] moved by (10, 20) becomes [2 0 0 2 13 24]. A pattern without a usable "Matrix"
    // starts from the identity and gets the plain translation.
    pattern->setObject(u"Matrix"_s, QBPDFObjectArrayFromTransform(transform * QTransform::fromTranslate(location.x(), location.y())));
}

// The last byte goes only when it is white space, so an operator at the very end stays whole.
QByteArrayView withoutFinalWhitespace(QByteArrayView content)
{
    return !content.isEmpty() && QBPDFIsWhitespace(content.back()) ? content.chopped(1) : content;
}

}

std::optional<DrawingLift> DrawingLift::liftFirstPage(const std::shared_ptr<QBPDFDocument> &drawing, QPointF location,
                                                      const QHash<QByteArray, QByteArray> &renames)
{
    const auto page = firstPageDictionary(drawing);
    if (!page)
        return std::nullopt;
    const auto resources = pageResources(page);
    const auto colorSpaces = resources ? resources->dictionaryFor(u"ColorSpace"_s) : nullptr;
    ContentLifter lifter([&](QByteArrayView name) { return isPatternSpace(colorSpaces, name); }, renames);
    // The lift has to run before the names are read below, since usedNames is filled from the
    // content the lifter has seen.
    const QByteArray lifted = lifter.lift(pageContent(page));

    DrawingLift lift;
    // For a location of (10, 20) this gives "q 1 0 0 1 10 20 cm ... Q". The blank before "Q" keeps
    // it apart from the last operator, whose trailing white space may just have been cut.
    lift.content = "q 1 0 0 1 " + qbpdf::trimmedFloatBytes(location.x()) + ' ' + qbpdf::trimmedFloatBytes(location.y()) + " cm "
                   + withoutFinalWhitespace(lifted).toByteArray() + " Q";
    // The lifter reports names after renaming, but the drawing's resources are stored under the
    // old ones, so the map is turned round for the lookup. The new names must differ from each
    // other, as a second entry for the same new name would replace the first.
    QHash<QByteArray, QByteArray> originalNames;
    for (auto it = renames.cbegin(); it != renames.cend(); ++it)
        originalNames.insert(it.value(), it.key());
    ObjectGraph::Duplicates duplicates;
    for (const QString &category : kResourceCategories) {
        const auto entries = resources ? resources->dictionaryFor(category) : nullptr;
        if (!entries)
            continue;
        QBPDFDictionaryMap copied;
        // A used name does not tell its category, so it is tried in each one. A miss gives a null
        // value and no copies, and a name found in both "Font" and "XObject" is copied for both.
        for (const QByteArray &name : lifter.usedNames()) {
            const QBPDFObjectPtr value = entries->dictionaryValue().value(QString::fromLatin1(originalNames.value(name, name)));
            QBPDFArrayList copies;
            try {
                copies = value ? ObjectGraph::duplicateSubtreeFor(value, duplicates) : QBPDFArrayList();
            } catch (const qbpdf::NamedException &) {
                continue; // a resource that loops through itself is left out
            }
            if (copies.isEmpty())
                continue;
            if (category == "Pattern"_L1)
                shiftPattern(copies.first(), location);
            // The first copy stands for the resource itself and is entered under the new name, the
            // one the lifted content uses. The whole list goes into `copies`.
            copied.insert(QString::fromLatin1(name), copies.first());
            lift.copies.append(copies);
        }
        if (!copied.isEmpty())
            lift.resources.insert(category, QBPDFMakeDictionary(copied));
    }
    return lift;
}

std::optional<DrawingLift> DrawingLift::liftFirstPageWithFontNamed(const std::shared_ptr<QBPDFDocument> &drawing,
                                                                   QPointF location, const QByteArray &fontName)
{
    QHash<QByteArray, QByteArray> renames;
    // A drawing that sets no font is lifted without a rename. The name is read from the content
    // before lifting, so it is the old name that `renames` needs as its key.
    if (const QByteArray font = firstFontName(drawing); !font.isEmpty())
        renames.insert(font, fontName);
    return liftFirstPage(drawing, location, renames);
}

QBPDFArrayList DrawingLift::referenceCopies() const
{
    QBPDFArrayList references;
    for (const QBPDFObjectPtr &copy : copies)
        if (copy && copy->objectType() == QBPDFObjectTypeReference)
            references.append(copy);
    return references;
}

namespace {

std::shared_ptr<QBPDFObjectStream> formXObject(const std::shared_ptr<QBPDFObjectStream> &form, const QRectF &box,
                                               const QTransform &matrix, const QBPDFDictionaryMap &resources,
                                               const QBPDFDictionaryMap &entries)
{
    QBPDFDictionaryMap dictionary = entries;
    // The fixed keys are inserted after `entries` and replace entries of the same name, so a
    // caller cannot change the type, box, matrix or resources that way.
    dictionary.insert(u"Type"_s, QBPDFMakeName(u"XObject"_s));
    dictionary.insert(u"Subtype"_s, QBPDFMakeName(u"Form"_s));
    dictionary.insert(u"FormType"_s, QBPDFMakeInteger(1));
    dictionary.insert(u"BBox"_s, QBPDFObjectArrayFromRect(box));
    dictionary.insert(u"Matrix"_s, QBPDFObjectArrayFromTransform(matrix));
    dictionary.insert(u"Resources"_s, QBPDFMakeDictionary(resources));
    // Set key by key, so entries the stream was made with under other keys stay. Compressed data
    // could not be read without its filter entry.
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        form->setObject(it.key(), it.value());
    return form;
}

} // namespace

std::shared_ptr<QBPDFObjectStream> makeFormXObject(const QByteArray &content, const QRectF &box, const QTransform &matrix,
                                                   const QBPDFDictionaryMap &resources, const QBPDFDictionaryMap &entries)
{
    return formXObject(QBPDFMakeStreamByDeflating(content), box, matrix, resources, entries);
}

std::shared_ptr<QBPDFObjectStream> makeUncompressedFormXObject(const QByteArray &content, const QRectF &box,
                                                               const QTransform &matrix,
                                                               const QBPDFDictionaryMap &resources)
{
    return formXObject(QBPDFMakeStream({}, content, {0, quint64(content.size())}), box, matrix, resources, {});
}

std::shared_ptr<QBPDFObjectStream> makePlacedFormXObject(const DrawingLift &lift, const QRectF &box)
{
    QBPDFDictionaryMap resources = lift.resources;
    resources.insert(u"ProcSet"_s, QBPDFMakeArray({QBPDFMakeName(u"PDF"_s), QBPDFMakeName(u"Text"_s)}));
    // A box with its corner at (100, 200) gets the matrix [1 0 0 1 -100 -200], which takes that
    // corner to (0, 0). Content outside the box is clipped, so the lift's `location` has to be
    // given in the same coordinates as `box`.
    return makeFormXObject(lift.content, box, QTransform::fromTranslate(-box.x(), -box.y()), resources);
}

QByteArray DrawingLift::firstPageContent(const std::shared_ptr<QBPDFDocument> &drawing)
{
    const auto page = firstPageDictionary(drawing);
    return page ? pageContent(page) : QByteArray();
}

QByteArray DrawingLift::firstFontName(const std::shared_ptr<QBPDFDocument> &drawing)
{
    const QByteArray content = firstPageContent(drawing);
    ContentTokenizer tokenizer(content);
    // A view into `content`, which must live as long as the view does; the result is copied out on
    // return.
    QByteArrayView lastName;
    while (const auto token = tokenizer.next()) {
        const QByteArrayView text = QByteArrayView(content).sliced(token->start, token->length);
        if (text.startsWith('/'))
            lastName = text.sliced(1);
        else if (text == "Tf")
            return lastName.toByteArray();
        else if (token->isOperatorCandidate)
            lastName = {};
    }
    return {};
}

}
