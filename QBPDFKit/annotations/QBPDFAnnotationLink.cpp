/*
 * Creates links that lead to a page, a web address or another file, and describes their target as
 * text. The factories put a "Dest" or an "A" entry into a new dictionary, and installing that
 * dictionary parses it into m_destination. The contents, the tooltip and the border choice for new
 * links all depend on that parsed destination, so the dictionary has to be installed first. The
 * border width has no field and is read from the dictionary on request.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationLink.h>
#include "document/QBPDFDocumentDetail.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/Log.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

QBPDFDictionaryMap linkEntries()
{
    return {{u"Type"_s, QBPDFMakeName(u"Annot"_s)}, {u"Subtype"_s, QBPDFMakeName(u"Link"_s)}};
}

// The address standardised: dot segments resolved, written back whole; empty when unreadable.
QString standardisedAddress(const QString &text)
{
    // Strict parsing rejects malformed text instead of repairing it. For a valid address, a path
    // such as /a/b/../c becomes /a/c.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() ? url.adjusted(QUrl::NormalizePathSegments).toString() : QString(u""_s);
}

}

std::shared_ptr<QBPDFAnnotationLink> QBPDFAnnotationLink::annotationWithDictionary(
    const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page)
{
    return make<QBPDFAnnotationLink>(dictionary, page);
}

std::shared_ptr<QBPDFAnnotationLink> QBPDFAnnotationLink::annotationWithRectDestinationPage(
    const QRectF &rect, const std::shared_ptr<QBPDFPage> &destinationPage, const std::shared_ptr<QBPDFPage> &page)
{
    QBPDFDictionaryMap entries = linkEntries();
    // Without a destination page no "Dest" is written, and the link is still created with its
    // rectangle.
    if (destinationPage) {
        // The page is named by a reference to its dictionary, and "Fit" asks the viewer to show
        // the whole page.
        entries.insert(u"Dest"_s, QBPDFMakeArray({QBPDFMakeReference(destinationPage->pageDictionary()),
                                                  QBPDFMakeName(u"Fit"_s)}));
    }
    return initWithRect(rect, QBPDFMakeDictionaryWithDocument(entries, qbpdf::objectHolder(page ? page->document() : nullptr)), page);
}

std::shared_ptr<QBPDFAnnotationLink> QBPDFAnnotationLink::annotationWithRectDestinationURL(
    const QRectF &rect, const QString &url, const std::shared_ptr<QBPDFPage> &page)
{
    QBPDFDictionaryMap entries = linkEntries();
    // Text that can't be read as an address still yields a URI action, with an empty string in it.
    entries.insert(u"A"_s, QBPDFMakeDictionary({{u"Type"_s, QBPDFMakeName(u"Action"_s)},
                                                {u"S"_s, QBPDFMakeName(u"URI"_s)},
                                                {u"URI"_s, QBPDFMakeString(standardisedAddress(url))}}));
    return initWithRect(rect, QBPDFMakeDictionaryWithDocument(entries, qbpdf::objectHolder(page ? page->document() : nullptr)), page);
}

std::shared_ptr<QBPDFAnnotationLink> QBPDFAnnotationLink::annotationWithRectDestinationFile(
    const QRectF &rect, const QString &path, const std::shared_ptr<QBPDFPage> &page)
{
    QBPDFDictionaryMap entries = linkEntries();
    // In a remote destination the page is a zero-based number, so this opens the first page. "XYZ"
    // then takes left 0, top 1000 and zoom 0, where a zoom of 0 keeps the viewer's current
    // magnification.
    const QBPDFArrayList view{QBPDFMakeInteger(0), QBPDFMakeName(u"XYZ"_s), QBPDFMakeInteger(0),
                              QBPDFMakeInteger(1000), QBPDFMakeInteger(0)};
    // A null path is replaced by an empty string, so "F" is given a string either way.
    entries.insert(u"A"_s, QBPDFMakeDictionary({{u"D"_s, QBPDFMakeArray(view)},
                                                {u"S"_s, QBPDFMakeName(u"GoToR"_s)},
                                                {u"F"_s, QBPDFMakeString(path.isNull() ? u""_s : path)}}));
    return initWithRect(rect, QBPDFMakeDictionaryWithDocument(entries, qbpdf::objectHolder(page ? page->document() : nullptr)), page);
}

// Shared last step of the three factories. The dictionary must already hold its target entry,
// because the border choice below looks at the destination parsed from it.
std::shared_ptr<QBPDFAnnotationLink> QBPDFAnnotationLink::initWithRect(
    const QRectF &rect, const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page)
{
    auto link = make<QBPDFAnnotationLink>(dictionary, page);
    link->setLocation(rect.topLeft());
    link->setSize(rect.size());
    // PDF viewers draw a border of width 1 when "Border" is absent, so a link to a web address
    // needs an explicit zero to show none.
    if (link->m_destination && link->m_destination->type() == QBPDFDestinationTypeURL)
        link->setBorderWidth(0);
    return link;
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationLink::newInstance() const
{
    return std::shared_ptr<QBPDFAnnotation>(new QBPDFAnnotationLink);
}

void QBPDFAnnotationLink::setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    QBPDFAnnotation::setAnnotDict(dictionary);
    // Parses from annotDict() rather than the argument, so the destination comes from the
    // dictionary the base class now holds.
    readDestination(annotDict(), pdfDocument());
}

void QBPDFAnnotationLink::setAnnotDictWithDocument(const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                                                   const std::shared_ptr<QBPDFDocument> &document)
{
    // The qualified call skips this class's own setAnnotDict(), so the destination is parsed once,
    // below, and with the document passed in.
    QBPDFAnnotation::setAnnotDict(dictionary);
    std::shared_ptr<QBPDFObjectDictionary> own = dictionary;
    // A non-zero object number means the dictionary is a numbered object, so the document's own
    // object under that number is preferred. If the lookup yields no dictionary, the one passed in
    // is used. The dictionary must not be null when a document is given.
    if (document && dictionary->objectNumber() != 0) {
        const QBPDFObjectPtr stored = document->objectWithNumber(dictionary->objectNumber(), dictionary->generation(), true);
        if (const auto storedDictionary = stored ? stored->asDictionary() : nullptr)
            own = storedDictionary;
    }
    readDestination(own, document);
}

void QBPDFAnnotationLink::readDestination(const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                                          const std::shared_ptr<QBPDFDocument> &document)
{
    m_destination = QBPDFDestination::destinationWithDictionary(dictionary, document);
}

double QBPDFAnnotationLink::borderWidth() const
{
    // "Border" lists two corner radii and then the width, so [0 0 2] gives 2. A missing or shorter
    // array, or a third element that isn't a number, gives 0.
    const auto border = annotDict()->arrayFor(u"Border"_s);
    if (!border || border->count() < 3)
        return 0;
    const QBPDFObjectPtr width = border->object(2);
    return width ? width->asNumber().value_or(0.0) : 0.0;
}

void QBPDFAnnotationLink::setBorderWidth(double width)
{
    const auto border = annotDict()->arrayFor(u"Border"_s);
    // An existing array keeps its other elements: setting 2 on [5 5 1] gives [5 5 2], and a dash
    // array in fourth place stays.
    if (border && border->count() >= 3) {
        // An equal width leaves the dictionary untouched. The test sits inside this branch because
        // borderWidth() also reports 0 for a missing array, and setting 0 then must still write
        // one.
        if (borderWidth() == width)
            return;
        QBPDFArrayList elements = border->arrayValue();
        elements[2] = QBPDFMakeReal(width);
        annotDict()->setObject(u"Border"_s, QBPDFMakeArray(elements));
        return;
    }
    annotDict()->setObject(u"Border"_s, QBPDFMakeArray({QBPDFMakeReal(0), QBPDFMakeReal(0), QBPDFMakeReal(width)}));
}

QString QBPDFAnnotationLink::targetPageNumberText() const
{
    const auto target = m_destination ? m_destination->page() : nullptr;
    // Page numbers count from zero inside the program and from one for the reader, so page 0 is
    // shown as "1". With no target page the text is empty.
    return target ? QString::number(target->pageNumber() + 1) : QString(u""_s);
}

QString QBPDFAnnotationLink::contents() const
{
    // A null destination counts as unknown, so it is logged and gives an empty string; the cases
    // that use m_destination are reached only when it exists.
    switch (m_destination ? m_destination->type() : QBPDFDestinationTypeUnknown) {
    case QBPDFDestinationTypePage:
        return targetPageNumberText();
    case QBPDFDestinationTypeURL:
    case QBPDFDestinationTypeRemotePage:
    case QBPDFDestinationTypeLaunch:
        return m_destination->URL();
    case QBPDFDestinationTypeUnknown:
        qbpdf::logLine(u"Unkown destination type"_s);
        break;
    default:
        break;
    }
    return u""_s;
}

QString QBPDFAnnotationLink::tooltip() const
{
    switch (m_destination ? m_destination->type() : QBPDFDestinationTypeUnknown) {
    case QBPDFDestinationTypePage:
        // With no target page only the arrow and its space remain.
        return u"\u2192 "_s + targetPageNumberText();
    case QBPDFDestinationTypeURL:
    case QBPDFDestinationTypeLaunch:
        return m_destination->URL();
    case QBPDFDestinationTypeRemotePage:
        // A link to another file shows its relative path here, while contents() returns the URL
        // for the same link.
        return m_destination->relativePath();
    default:
        return u"Link"_s;
    }
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationLink::copy() const
{
    auto copied = std::static_pointer_cast<QBPDFAnnotationLink>(QBPDFAnnotation::copy());
    copied->setBorderWidth(borderWidth());
    copied->setColor(color());
    // Parsed anew from the copy's dictionary, but against the document of the annotation being
    // copied, so this step doesn't depend on the copy having a document of its own.
    copied->m_destination = QBPDFDestination::destinationWithDictionary(copied->annotDict(), pdfDocument());
    return copied;
}
