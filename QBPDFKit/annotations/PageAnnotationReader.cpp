/*
 * Turns a page's Annots array, together with form fields that belong to the page, into annotation
 * objects. A PageAnnotationReader gathers the dictionaries, lets the Subtype choose a class for
 * each, sorts the results into its member lists and finally links pop-ups to their parents.
 * Linking has to come last, because a pop-up may be listed before the annotation it belongs to.
 * The free functions below the class run the reader or filter and search lists of finished
 * annotations. The page code reaches them through a table of function pointers that the lambda at
 * the end fills.
 */
#include "page/PageAnnotations.h"

#include "annotations/FieldsByPage.h"

#include <QBPDFKit/annotations/QBPDFAnnotationCaret.h>
#include <QBPDFKit/annotations/QBPDFAnnotationFileAttachment.h>
#include <QBPDFKit/annotations/QBPDFAnnotationCallout.h>
#include <QBPDFKit/annotations/QBPDFAnnotationInk.h>
#include <QBPDFKit/annotations/QBPDFAnnotationLine.h>
#include <QBPDFKit/annotations/QBPDFAnnotationLink.h>
#include <QBPDFKit/annotations/QBPDFAnnotationMarkup.h>
#include <QBPDFKit/annotations/QBPDFAnnotationPolygon.h>
#include <QBPDFKit/annotations/QBPDFAnnotationShape.h>
#include <QBPDFKit/annotations/QBPDFAnnotationSound.h>
#include <QBPDFKit/annotations/QBPDFAnnotationStamp.h>
#include <QBPDFKit/annotations/QBPDFAnnotationText.h>
#include <QBPDFKit/annotations/QBPDFAnnotationPopup.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include <QBPDFKit/annotations/QBPDFMeasurements.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

// Subtypes that have (or will have) a class of their own. Until a kind's class exists it is
// read through the base class; either way it can be the parent of a pop-up.
bool hasSubtypeRule(const QString &subtype)
{
    // Built once, on the first call. A subtype absent from this set never reaches
    // annotationOfSubtype, so adding a branch there has no effect until the name is added here
    // too. Being listed also puts the annotation in m_parents, which linkPopups searches.
    static const QSet<QString> known = {
        u"Link"_s, u"Underline"_s, u"Highlight"_s, u"Squiggly"_s, u"StrikeOut"_s, u"Circle"_s,
        u"Square"_s, u"Ink"_s, u"Polygon"_s, u"PolyLine"_s, u"Line"_s, u"Widget"_s,
        u"Stamp"_s, u"Text"_s, u"FreeText"_s, u"FileAttachment"_s, u"Sound"_s, u"Caret"_s,
    };
    return known.contains(subtype);
}

// The annotation object of a subtype with a class of its own, read through that class.
std::shared_ptr<QBPDFAnnotation> annotationOfSubtype(const QString &subtype,
                                                     const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                                                     const std::shared_ptr<QBPDFPage> &page)
{
    // These four share one class, as Square and Circle do further down, so the subtype is passed
    // along to tell them apart.
    static const QSet<QString> markups = {u"Highlight"_s, u"Underline"_s, u"Squiggly"_s, u"StrikeOut"_s};
    if (subtype == "Link"_L1)
        return QBPDFAnnotationLink::annotationWithDictionary(dictionary, page);
    if (markups.contains(subtype))
        return QBPDFAnnotationMarkup::annotationWithDictionary(dictionary, subtype, page);
    if (subtype == "Square"_L1 || subtype == "Circle"_L1)
        return QBPDFAnnotationShape::annotationWithDictionary(dictionary, subtype, page);
    if (subtype == "Stamp"_L1)
        return QBPDFAnnotationStamp::annotationWithDictionary(dictionary, page);
    if (subtype == "Text"_L1)
        return QBPDFAnnotationText::annotationWithDictionary(dictionary, page);
    if (subtype == "FileAttachment"_L1)
        return QBPDFAnnotationFileAttachment::annotationWithDictionary(dictionary, page);
    if (subtype == "Sound"_L1)
        return QBPDFAnnotationSound::annotationWithDictionary(dictionary, page);
    if (subtype == "Caret"_L1)
        return QBPDFAnnotationCaret::annotationWithDictionary(dictionary, page);
    if (subtype == "FreeText"_L1) {
        // A callout is a FreeText whose intent entry says so; with no IT entry or another value it
        // is read as plain free text.
        const auto intent = dictionary->nameFor(u"IT"_s);
        if (intent && intent->stringValue() == "FreeTextCallout"_L1)
            return QBPDFAnnotationCallout::annotationWithDictionary(dictionary, page);
        return QBPDFAnnotationFreeText::annotationWithDictionary(dictionary, page);
    }
    if (subtype == "Ink"_L1)
        return QBPDFAnnotationInk::annotationWithDictionary(dictionary, page);
    if (subtype == "Line"_L1)
        return QBPDFAnnotationLine::annotationWithDictionary(dictionary, page);
    if (subtype == "Polygon"_L1 || subtype == "PolyLine"_L1) {
        // Both subtypes use the polygon class and differ only in this flag: a Polygon gets true, a
        // PolyLine false.
        auto polygon = QBPDFAnnotationPolygon::annotationWithDictionary(dictionary, page);
        polygon->setClosePath(subtype == "Polygon"_L1);
        return polygon;
    }
    // The widget factory may return null, in which case control drops to the base class below and
    // the entry is still kept.
    if (subtype == "Widget"_L1)
        if (auto widget = QBPDFAnnotationWidget::annotationWithDictionary(dictionary, page))
            return widget;
    // Every subtype in hasSubtypeRule has a branch above, so readEntry gets here only for a Widget
    // whose own class returned null.
    return QBPDFAnnotation::annotationWithDictionary(dictionary, page);
}

// A name's text with its #xx escapes decoded: "/W#69dget" is a widget.
QString nameText(const QBPDFObjectPtr &object)
{
    // The entry may be a reference, so it is resolved before the cast. Null or an object that is
    // not a name gives an empty string, which readEntry treats as no subtype.
    const auto name = std::dynamic_pointer_cast<QBPDFObjectName>(object ? object->resolvedObject() : nullptr);
    return name ? name->decodedStringValue() : QString();
}

// The object number an entry refers to (0 for a direct value or none).
quint32 referredNumber(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QString &key)
{
    // The dictionary has its own accessor for the parent number; its empty optional becomes 0 so
    // that both branches report "none" alike.
    if (key == "Parent"_L1)
        return dictionary->parentObjectNumber().value_or(0);
    const QBPDFObjectPtr value = dictionary->dictionaryValue().value(key);
    return value ? value->objectNumber() : 0;
}

// Reads one page once: the member lists are only ever appended to, so a second read() on the same
// object would return each annotation twice. readPageAnnotations therefore makes a new reader for
// each call.
class PageAnnotationReader
{
public:
    explicit PageAnnotationReader(std::shared_ptr<QBPDFPage> page) : m_page(std::move(page)) {}

    QList<std::shared_ptr<QBPDFAnnotation>> read()
    {
        // Without a page dictionary or an Annots array the result is empty, and the form's fields
        // are not looked at.
        const auto annots = m_page->pageDictionary() ? m_page->pageDictionary()->arrayFor(u"Annots"_s) : nullptr;
        if (!annots)
            return {};
        for (const auto &dictionary : withFieldsOfThisPage(annots->arrayValue()))
            readEntry(dictionary);
        linkPopups();
        return m_annotations;
    }

private:
    // The dictionaries of `entries`, then those of the form's fields whose "P" is this page but
    // which the page does not list, in the order of the form's field array.
    QList<std::shared_ptr<QBPDFObjectDictionary>> withFieldsOfThisPage(const QBPDFArrayList &entries) const
    {
        QList<std::shared_ptr<QBPDFObjectDictionary>> dictionaries;
        // Indirect dictionaries are recognised by number and generation, whichever pointer they
        // arrive through. Direct ones all have number 0, so only their address can tell them
        // apart. A widget 12 0 found both in Annots and among the form's fields is thus added
        // once.
        QSet<std::pair<quint32, quint32>> listedNumbers;
        QSet<const void *> listedDirect;
        const auto list = [&](const std::shared_ptr<QBPDFObjectDictionary> &dictionary) {
            dictionaries.append(dictionary);
            if (dictionary->objectNumber() != 0)
                listedNumbers.insert({dictionary->objectNumber(), dictionary->generation()});
            else
                listedDirect.insert(dictionary.get());
        };
        const auto listed = [&](const std::shared_ptr<QBPDFObjectDictionary> &dictionary) {
            return dictionary->objectNumber() != 0 ? listedNumbers.contains({dictionary->objectNumber(), dictionary->generation()})
                                                   : listedDirect.contains(dictionary.get());
        };
        // Null entries and those that are no dictionary are skipped. Entries are not checked
        // against each other here, so one that Annots lists twice is kept twice.
        for (const QBPDFObjectPtr &entry : entries)
            if (const auto dictionary = entry ? entry->asDictionary() : nullptr)
                list(dictionary);
        const auto document = m_page->document();
        // The page's own entries must be recorded before this loop, or their fields would be added
        // again. Since list() records each field as well, one that the form yields twice is added
        // once.
        for (const auto &field : FieldsByPage::fieldsOnPage(document ? document->acroFormFields() : nullptr,
                                                            m_page->pageDictionary()))
            if (!listed(field))
                list(field);
        return dictionaries;
    }

    // Files one dictionary by its Subtype. A pop-up or a listed subtype goes into two lists;
    // another subtype, say "Watermark", is read through the base class into m_annotations alone,
    // so it can't become a pop-up's parent. A dictionary with no subtype and no "Annot" type is
    // dropped.
    void readEntry(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
    {
        const QString subtype = nameText(dictionary->object(u"Subtype"_s));
        if (subtype == "Popup"_L1) {
            auto popup = QBPDFAnnotationPopup::annotationWithDictionary(dictionary, m_page);
            // The same object goes into both lists, so the parent that linkPopups sets later shows
            // in the result. It stays out of m_parents, so no pop-up is made the parent of
            // another.
            m_popups.append(popup);
            m_annotations.append(popup);
            return;
        }
        if (hasSubtypeRule(subtype)) {
            auto annotation = annotationOfSubtype(subtype, dictionary, m_page);
            m_parents.append(annotation);
            m_annotations.append(annotation);
            return;
        }
        // "Type" is optional in annotation dictionaries: any entry with a subtype is kept, so
        // no annotation of the file is lost.
        if (nameText(dictionary->object(u"Type"_s)) == "Annot"_L1 || !subtype.isEmpty())
            m_annotations.append(QBPDFAnnotation::annotationWithDictionary(dictionary, m_page));
    }

    // Links from the pop-up's side first, by its Parent entry, and turns to the parents' Popup
    // entries only if that gave too few links.
    void linkPopups()
    {
        // Several annotations can have the same number, as a multi-hash allows: all direct
        // dictionaries have 0, and an object listed twice appears twice.
        QMultiHash<quint32, std::shared_ptr<QBPDFAnnotation>> parentsByNumber;
        for (const auto &parent : m_parents)
            parentsByNumber.insert(parent->originalObjectNumber(), parent);
        qsizetype links = 0;
        for (const auto &popup : m_popups) {
            // Skipping 0 matters beyond the absent entry: every direct parent sits under key 0,
            // and a pop-up without a Parent would otherwise be linked to all of them.
            const quint32 number = referredNumber(popup->annotDict(), u"Parent"_s);
            if (number == 0)
                continue;
            for (const auto &parent : parentsByNumber.values(number)) {
                popup->setParent(parent);
                ++links;
            }
        }
        // With 3 pop-ups and 3 links the work is done; with 3 and 2, at least one Parent entry led
        // nowhere and the other direction is tried. A page without pop-ups leaves here too, since
        // 0 >= 0.
        if (links >= m_popups.size())
            return;
        QMultiHash<quint32, std::shared_ptr<QBPDFAnnotationPopup>> popupsByNumber;
        for (const auto &popup : m_popups)
            popupsByNumber.insert(popup->originalObjectNumber(), popup);
        for (const auto &parent : m_parents) {
            const quint32 number = referredNumber(parent->annotDict(), u"Popup"_s);
            if (number == 0)
                continue;
            for (const auto &popup : popupsByNumber.values(number))
                popup->setParent(parent);
        }
    }

    std::shared_ptr<QBPDFPage> m_page;
    QList<std::shared_ptr<QBPDFAnnotation>> m_annotations;
    QList<std::shared_ptr<QBPDFAnnotationPopup>> m_popups;
    // The annotations whose subtype hasSubtypeRule knows, which are the candidates for a pop-up's
    // parent. They are shared with m_annotations, not copied.
    QList<std::shared_ptr<QBPDFAnnotation>> m_parents;
};

}

QList<std::shared_ptr<QBPDFImprint>> readPageAnnotations(const std::shared_ptr<QBPDFPage> &page)
{
    QList<std::shared_ptr<QBPDFImprint>> imprints;
    if (page) {
        // read() returns its list by value, so the list lives through the loop although the reader
        // is gone by then. A null page gives an empty list.
        for (const auto &annotation : PageAnnotationReader(page).read())
            imprints.append(annotation);
    }
    return imprints;
}

void associateWithPage(const std::shared_ptr<QBPDFImprint> &imprint, const std::shared_ptr<QBPDFPage> &page)
{
    // An imprint of another kind, or a null one, fails the cast and is left alone. For an
    // annotation, setPage also writes the P entry.
    if (const auto annotation = std::dynamic_pointer_cast<QBPDFAnnotation>(imprint))
        annotation->setPage(page);
}

QList<std::shared_ptr<QBPDFAnnotation>> annotationsAmong(const QList<std::shared_ptr<QBPDFImprint>> &imprints)
{
    QList<std::shared_ptr<QBPDFAnnotation>> annotations;
    for (const auto &imprint : imprints) {
        // Keeps the order and drops null imprints and those that are no annotations.
        if (auto annotation = std::dynamic_pointer_cast<QBPDFAnnotation>(imprint))
            annotations.append(std::move(annotation));
    }
    return annotations;
}

std::shared_ptr<QBPDFMeasurements> readPageMeasurements(const QBPDFObjectPtr &viewports)
{
    return QBPDFMeasurements::measurementsWithViewports(viewports);
}

std::shared_ptr<QBPDFAnnotation> annotationWithObjectNumber(const QList<std::shared_ptr<QBPDFAnnotation>> &annotations,
                                                            quint32 number)
{
    for (const auto &annotation : annotations) {
        // The first match wins and the generation is not compared. Annotations without a
        // dictionary are passed over, and number 0 finds the first one whose dictionary is direct.
        if (annotation->annotDict() && annotation->annotDict()->objectNumber() == number)
            return annotation;
    }
    return nullptr;
}

QList<std::shared_ptr<QBPDFAnnotation>> annotationsOfType(const QList<std::shared_ptr<QBPDFAnnotation>> &annotations,
                                                          quint8 type)
{
    QList<std::shared_ptr<QBPDFAnnotation>> matching;
    for (const auto &annotation : annotations) {
        if (annotation->annotationType() == type)
            matching.append(annotation);
    }
    return matching;
}

}

namespace {
// Runs during static initialisation, before the table is needed by ordinary code; the flag exists
// only to trigger it. The other annotation files fill different members of the same table in the
// same way, so the order among them does not matter.
[[maybe_unused]] const bool g_installed = [] {
    auto &functions = qbpdf::Installed<qbpdf::PageAnnotationFunctions>::toInstall();
    functions.readPageAnnotations = &qbpdf::readPageAnnotations;
    functions.associateWithPage = &qbpdf::associateWithPage;
    functions.annotationsAmong = &qbpdf::annotationsAmong;
    functions.readPageMeasurements = &qbpdf::readPageMeasurements;
    functions.annotationWithObjectNumber = &qbpdf::annotationWithObjectNumber;
    functions.annotationsOfType = &qbpdf::annotationsOfType;
    return true;
}();
}
