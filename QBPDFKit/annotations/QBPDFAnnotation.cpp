/*
 * Implements the base annotation as a view over its PDF dictionary: most getters read an entry on
 * demand and the setters write it straight back. The rectangle is held twice, in the imprint and
 * in "Rect", and has to be kept equal. setAnnotDict is where a dictionary is taken on; it
 * refreshes the number, rectangle and actions held beside it. Appearances are turned into
 * standalone one-page PDFs, which are cached by name until resetAppearance clears them.
 */
#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include "document/QBPDFDocumentDetail.h"

#include "annotations/FieldChain.h"
#include "annotations/FieldDisplayAppearance.h"
#include "annotations/ResourceCopier.h"

#include <QBPDFKit/annotations/NeededAppearance.h>
#include <QBPDFKit/annotations/QBPDFAnnotationPopup.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/graphics/ColorConversions.h>
#include <QBPDFKit/navigation/QBPDFAction.h>
#include <QBPDFKit/navigation/QBPDFAdditionalActions.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDate.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "support/Log.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

// Content that draws nothing: only save and restore operators and white space.
bool drawsNothing(const QByteArray &content)
{
    // Latin-1 is the fallback because it maps each byte to one character and so can't fail on
    // binary content.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(content);
    if (utf8.hasError())
        text = QString::fromLatin1(content);
    qsizetype start = 0;
    qsizetype end = text.size();
    // Only the two ends are trimmed: "q Q" leaves nothing, while "q 1 0 0 1 0 0 cm Q" leaves the
    // matrix operator and counts as drawing.
    const auto trimmable = [](QChar c) { return c == u'q' || c == u'Q' || c.isSpace(); };
    while (start < end && trimmable(text[start]))
        ++start;
    while (end > start && trimmable(text[end - 1]))
        --end;
    const QStringView rest = QStringView(text).mid(start, end - start);
    return rest.isEmpty() || rest == u"% DSBlank";
}

}

QBPDFAnnotation::QBPDFAnnotation()
    : QBPDFImprint(nullptr, QPointF())
{
}
QBPDFAnnotation::~QBPDFAnnotation() = default;

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotation::annotationWithDictionary(
    const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page)
{
    return make<QBPDFAnnotation>(dictionary, page);
}

void QBPDFAnnotation::initWithDictionary(const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                                         const std::shared_ptr<QBPDFPage> &page)
{
    // The page must be set first, because setAnnotDict asks pdfDocument(), which falls back on the
    // page's document when the dictionary has none.
    m_page = page;
    setAnnotDict(dictionary ? dictionary : QBPDFMakeDictionary({}));
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotation::newInstance() const
{
    return std::shared_ptr<QBPDFAnnotation>(new QBPDFAnnotation);
}

// The dictionary must not be null; initWithDictionary replaces a null one by an empty dictionary
// before calling this.
void QBPDFAnnotation::setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    std::shared_ptr<QBPDFObjectDictionary> own = dictionary;
    const auto document = dictionary->document();
    // For an indirect dictionary the object the document itself stores under that number is
    // preferred, so later edits reach the document and not a separate instance. If the document
    // has no dictionary there, the given one is used.
    if (document && dictionary->objectNumber() != 0) {
        const QBPDFObjectPtr stored = document->objectWithNumber(dictionary->objectNumber(), dictionary->generation(), true);
        if (const auto storedDictionary = stored ? stored->asDictionary() : nullptr)
            own = storedDictionary;
    }
    m_originalObjectNumber = own->objectNumber();
    m_annotDict = own;
    // The imprint's own setters: "Rect" already says this.
    const QRectF box = dictionaryRect();
    QBPDFImprint::setLocation(box.topLeft());
    QBPDFImprint::setSize(box.size());
    // Actions resolve their pages against the document the dictionary lives in.
    const auto actionsDocument = pdfDocument();
    m_additionalActions = QBPDFAdditionalActions::initWithDictionary(own->objectFromAncestorsForKey(u"AA"_s),
                                                                     actionsDocument);
    m_action = QBPDFAction::initWithDictionary(own->object(u"A"_s), actionsDocument);
}

// Brings the imprint's location and size back in line after "Rect" was changed in the dictionary
// directly. The base setters are used, as the overridden ones would write the entry again.
void QBPDFAnnotation::takeTurnedRecord()
{
    const QRectF box = dictionaryRect();
    QBPDFImprint::setLocation(box.topLeft());
    QBPDFImprint::setSize(box.size());
}

std::shared_ptr<QBPDFDocument> QBPDFAnnotation::pdfDocument() const
{
    if (const auto document = m_annotDict ? m_annotDict->document() : nullptr)
        return document;
    const auto holder = page();
    return holder ? holder->document() : nullptr;
}

// A null page clears only the member; a "P" entry already in the dictionary stays as it is.
void QBPDFAnnotation::setPage(const std::shared_ptr<QBPDFPage> &page)
{
    m_page = page;
    if (page)
        m_annotDict->setObject(u"P"_s, QBPDFMakeReference(page->pageDictionary()));
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotation::copy() const
{
    auto copied = newInstance();
    // Set ahead of setAnnotDict for the same reason as in initWithDictionary.
    copied->m_page = m_page;
    copied->setAnnotDict(std::static_pointer_cast<QBPDFObjectDictionary>(m_annotDict->copy()));
    copied->QBPDFImprint::setLocation(location());
    copied->QBPDFImprint::setSize(size());
    copied->setPage(page());
    // The old dictionary is shared with the source, unlike the current one, which was copied
    // above.
    copied->setOldDict(m_oldDict);
    // A copy keeps its source's name; one without a name of its own takes a fresh unique one.
    if (copied->supportsName() && copied->name().isEmpty())
        copied->setName(QBPDFUUIDString());
    return copied;
}

// Reads "Rect" as a rectangle with non-negative width and height. This can also edit the
// dictionary, since corners given in the wrong order are written back sorted.
QRectF QBPDFAnnotation::dictionaryRect()
{
    const auto array = m_annotDict ? m_annotDict->arrayFor(u"Rect"_s) : nullptr;
    if (!array)
        return QRectF();
    const QBPDFArrayList elements = array->arrayValue();
    if (elements.size() != 4) {
        qbpdf::logLine(u"found badly formed link Rect: %1"_s.arg(QString::fromLatin1(array->directObject())));
        return QRectF();
    }
    const auto numberAt = [&](qsizetype index) {
        // An element that is null or no number counts as 0, so a rectangle of four elements is
        // always produced.
        const auto value = elements[index] ? elements[index]->asNumber() : std::nullopt;
        return value.value_or(0.0);
    };
    // The array holds two corners, not a size. For 100 200 50 260 this gives x 100 and width -50,
    // which normalized() turns into x 50 and width 50; y 200 and height 60 stay.
    const QRectF given(numberAt(0), numberAt(1), numberAt(2) - numberAt(0), numberAt(3) - numberAt(1));
    const QRectF normal = given.normalized();
    if (given.width() < 0 || given.height() < 0)
        m_annotDict->setObject(u"Rect"_s, QBPDFObjectArrayFromRect(normal));
    return normal;
}

void QBPDFAnnotation::writeRect()
{
    m_annotDict->setObject(u"Rect"_s, QBPDFObjectArrayFromRect(rect()));
}

void QBPDFAnnotation::setLocation(QPointF location)
{
    // The imprint has to change first, because writeRect takes the values from rect().
    QBPDFImprint::setLocation(location);
    writeRect();
}

void QBPDFAnnotation::setSize(QSizeF size)
{
    QBPDFImprint::setSize(size);
    writeRect();
}

std::shared_ptr<QBPDFObjectDictionary> QBPDFAnnotation::appearanceDictionary() const
{
    // An appearance held in the member takes precedence over the one in the dictionary.
    if (m_appearance)
        return m_appearance;
    return m_annotDict->dictionaryFor(u"AP"_s);
}

std::shared_ptr<QBPDFObjectStream> QBPDFAnnotation::normalAppearanceStream() const
{
    return qbpdf::normalAppearanceIn(m_annotDict, appearanceDictionary());
}

QTransform QBPDFAnnotation::matrix() const
{
    const auto stream = normalAppearanceStream();
    const auto values = stream ? stream->arrayFor(u"Matrix"_s) : nullptr;
    return qbpdf::CGAffineTransformFromQBPDFObjectArray(values);
}

QString QBPDFAnnotation::annotationTypeName() const
{
    const QBPDFObjectPtr subtype = m_annotDict ? m_annotDict->subtype() : nullptr;
    // Subtype may be a reference. Anything that does not resolve to a name gives a null string.
    const QBPDFObjectPtr resolved = subtype ? subtype->resolvedObject() : nullptr;
    return resolved && resolved->objectType() == QBPDFObjectTypeName ? resolved->stringValue() : QString();
}

QBPDFAnnotationType QBPDFAnnotation::annotationType() const
{
    return qbpdf::annotationTypeFromString(annotationTypeName());
}

bool QBPDFAnnotation::testFlag(int bit) const
{
    if (bit < 1 || bit > 32)
        return false;
    const qint64 flags = m_annotDict->integerFor(u"F"_s).value_or(0);
    // Bits are counted from 1: flags 4 has bit 3 set, since 4 >> 2 is 1.
    return (flags >> (bit - 1)) & 1;
}

void QBPDFAnnotation::setFlag(int bit, bool value)
{
    // The comparison is needed as well as thrifty: the exclusive or below flips the bit, so it
    // gives the wanted value only when the present one differs.
    if (bit < 1 || bit > 32 || testFlag(bit) == value)
        return;
    const qint64 flags = m_annotDict->integerFor(u"F"_s).value_or(0);
    // Setting bit 2 in flags 4 uses the mask 2 and stores 6; the other bits are untouched.
    m_annotDict->setObject(u"F"_s, QBPDFMakeInteger(flags ^ (qint64(1) << (bit - 1))));
}

quint32 QBPDFAnnotation::rotation() const
{
    const auto characteristics = m_annotDict->dictionaryFor(u"MK"_s);
    return characteristics ? quint32(characteristics->integerFor(u"R"_s).value_or(0)) : 0;
}

// Tells a stored rotation of 0 from none at all, which rotation() reports alike.
bool QBPDFAnnotation::hasRotation() const
{
    const auto characteristics = m_annotDict->dictionaryFor(u"MK"_s);
    return characteristics && characteristics->object(u"R"_s);
}

void QBPDFAnnotation::setRotation(quint32 rotation)
{
    // Setting 0 where no rotation is stored ends here, so no "MK" dictionary is created for it.
    if (rotation == this->rotation())
        return;
    auto characteristics = m_annotDict->dictionaryFor(u"MK"_s);
    if (!characteristics) {
        // The new dictionary gets the same holder as the annotation's and is attached before "R"
        // is added. An existing one is edited in place, which keeps its other entries.
        characteristics = QBPDFMakeDictionaryWithDocument({}, m_annotDict->holder());
        m_annotDict->setObject(u"MK"_s, characteristics);
    }
    characteristics->setObject(u"R"_s, QBPDFMakeInteger(rotation));
}

QString QBPDFAnnotation::textEntry(const QString &key, bool supported) const
{
    // An unsupported entry gives an empty string that is not null, whereas a supported entry that
    // is absent gives a null one.
    if (!supported)
        return u""_s;
    const auto text = m_annotDict->stringFor(key);
    return text ? text->stringValue() : QString();
}

void QBPDFAnnotation::setTextEntry(const QString &key, const QString &text, bool supported)
{
    // An empty text is stored as an empty string, while a null text passes a null object. The
    // callers choose between the two: setName, setSubject and setTitle turn null into empty,
    // setContents does not.
    if (supported)
        m_annotDict->setObject(key, text.isNull() ? nullptr : QBPDFMakeString(text));
}

QDateTime QBPDFAnnotation::modified() const
{
    const auto text = supportsModified() ? m_annotDict->stringFor(u"M"_s) : nullptr;
    const QDateTime date = text ? QBPDFObjectDate::dateFromPDFString(text) : QDateTime();
    // An absent, unreadable or unsupported date becomes the present moment, so two calls on such
    // an annotation may differ.
    return date.isValid() ? date : QDateTime::currentDateTime();
}

void QBPDFAnnotation::setModified(const QDateTime &date)
{
    if (supportsModified())
        m_annotDict->setObject(u"M"_s, QBPDFMakeDate(date));
}

QString QBPDFAnnotation::name() const
{
    return textEntry(u"NM"_s, supportsName());
}

void QBPDFAnnotation::setName(const QString &name)
{
    setTextEntry(u"NM"_s, name.isNull() ? u""_s : name, supportsName());
}

QString QBPDFAnnotation::subject() const
{
    return textEntry(u"Subj"_s, supportsSubject());
}

void QBPDFAnnotation::setSubject(const QString &subject)
{
    setTextEntry(u"Subj"_s, subject.isNull() ? u""_s : subject, supportsSubject());
}

QString QBPDFAnnotation::title() const
{
    return textEntry(u"T"_s, supportsTitle());
}

void QBPDFAnnotation::setTitle(const QString &title)
{
    setTextEntry(u"T"_s, title.isNull() ? u""_s : title, supportsTitle());
}

QString QBPDFAnnotation::contents() const
{
    return textEntry(u"Contents"_s, supportsContents());
}

void QBPDFAnnotation::setContents(const QString &contents)
{
    setTextEntry(u"Contents"_s, contents, supportsContents());
}

std::optional<QBPDFColor> QBPDFAnnotation::colorOf(const QString &key) const
{
    return qbpdf::colorFromObjectArray(m_annotDict->object(key));
}

QBPDFColor QBPDFAnnotation::color() const
{
    if (!supportsColor())
        return defaultColor();
    // Opacity lives in its own entry, "CA", and is 1 when absent. A colour that can't be read
    // becomes black with that opacity.
    const double opacity = m_annotDict->numberFor(u"CA"_s).value_or(1.0);
    return colorOf(u"C"_s).value_or(QBPDFColor::blackColor()).rgbWithAlpha(opacity);
}

std::optional<QBPDFColor> QBPDFAnnotation::fillColor() const
{
    if (!supportsFillColor())
        return color();
    const auto opacity = m_annotDict->numberFor(u"CA"_s);
    const auto interior = colorOf(u"IC"_s);
    // Without an opacity entry the colour is returned as read, with no value when there is no
    // interior colour.
    if (!opacity)
        return interior;
    return interior.value_or(QBPDFColor::blackColor()).rgbWithAlpha(*opacity);
}

void QBPDFAnnotation::writeColor(const QString &key, const std::optional<QBPDFColor> &color)
{
    if (!color) {
        m_annotDict->setObject(key, nullptr);
        return;
    }
    // Colour and opacity are collected first and added together. "CA" is shared by "C" and "IC",
    // so writing a half-transparent fill also changes the opacity that color() returns.
    QBPDFDictionaryMap entries{{key, qbpdf::objectArrayFromColor(*color)}};
    if (color->alpha() > 0 && color->alpha() < 1)
        entries.insert(u"CA"_s, QBPDFMakeReal(color->alpha()));
    m_annotDict->addEntriesFromDictionary(entries);
}

void QBPDFAnnotation::setColor(const std::optional<QBPDFColor> &color)
{
    if (supportsColor())
        writeColor(u"C"_s, color);
}

void QBPDFAnnotation::setFillColor(const std::optional<QBPDFColor> &color)
{
    if (supportsFillColor())
        writeColor(u"IC"_s, color);
}

void QBPDFAnnotation::setPopup(const std::shared_ptr<QBPDFAnnotationPopup> &popup)
{
    m_popup = popup;
    // The dictionary gets a reference to the pop-up's dictionary, and a null pop-up passes a null
    // object.
    m_annotDict->setObject(u"Popup"_s, popup ? QBPDFMakeReference(popup->annotDict()) : nullptr);
}

std::shared_ptr<QBPDFAnnotationPopup> QBPDFAnnotation::createDefaultPopupWithRect(const QRectF &rect)
{
    if (m_popup)
        return m_popup;
    // Print, NoZoom and NoRotate.
    constexpr quint32 kDefaultPopupFlags = 28;
    // shared_from_this requires that a shared_ptr already owns this annotation; it throws
    // otherwise. The result is not stored in m_popup here.
    return QBPDFAnnotationPopup::annotationWithRect(rect, kDefaultPopupFlags, false, page(), shared_from_this());
}

QString QBPDFAnnotation::tooltip() const
{
    if (!m_popup || m_popup->isOpen())
        return QString();
    // The two-argument form of arg() replaces both places in one pass, so a "%2" inside the title
    // stays plain text.
    return u"%1\n\n%2"_s.arg(title(), contents());
}

std::shared_ptr<QBPDFAction> QBPDFAnnotation::mouseUpAction() const
{
    // The annotation's own action goes before a mouse-up entry among the additional actions.
    if (m_action)
        return m_action;
    return m_additionalActions ? m_additionalActions->actionForAdditionalActionType(QBPDFAdditionalActionTypeMouseUp)
                               : nullptr;
}

// Removes "AP" from the caller's map, not from the annotation's dictionary, so the caller still
// has to write the map back. The cached PDFs go at the same time, or pdfDataForAppearance would
// keep returning the old look.
void QBPDFAnnotation::resetAppearance(QBPDFDictionaryMap &entries)
{
    entries.remove(u"AP"_s);
    m_appearancePDFData.clear();
}

QByteArray QBPDFAnnotation::pdfDataForAppearance(const QString &state)
{
    // A widget without a stored look (or with a stale one) still shows its value; the made look is not kept, so an
    // edit that stores one shows at once.
    if (!m_annotDict->object(u"AP"_s) || qbpdf::NeededAppearance::storedLookStale(*this))
        return qbpdf::FieldDisplayAppearance::pdfData(*this);
    const auto appearances = appearanceDictionary();
    if (!appearances)
        return QByteArray();
    QBPDFObjectPtr entry = appearances->object(state);
    // Each appearance is kept under its own name, and a state's under the sub-state "AS" picks.
    QString key = state;
    // An entry may be a dictionary of states instead of a stream. For state "N" with "On" picked,
    // the key becomes "N/On" and the stream under "On" is used; if no state is picked there is
    // nothing to show.
    if (const auto states = entry ? entry->asDictionary() : nullptr) {
        const QString shown = qbpdf::appearanceState(m_annotDict, states);
        key += u'/' + shown;
        entry = shown.isEmpty() ? nullptr : states->object(shown);
    }
    if (!entry)
        return QByteArray();
    // The cache goes by name and not by stream, so code that replaces a stream under the same name
    // must clear it. It is asked only once the entry is known to exist.
    if (const auto cached = m_appearancePDFData.constFind(key); cached != m_appearancePDFData.cend())
        return *cached;
    const auto stream = entry->asStream();
    if (!stream) {
        qbpdf::logLine(u"appearance %1 returned as other than stream; should be stream; will fail gracefully"_s.arg(state));
        return QByteArray();
    }
    const QByteArray data = onePagePDFOfAppearance(stream, qbpdf::CGRectFromPDFArray(stream->object(u"BBox"_s)));
    // Empty results are kept too, so an appearance that draws nothing is not decoded again.
    m_appearancePDFData.insert(key, data);
    return data;
}

QByteArray QBPDFAnnotation::onePagePDFOfAppearance(const std::shared_ptr<QBPDFObjectStream> &stream, const QRectF &box)
{
    // Both sides must be 0 for this exit; a box that is flat along one axis goes on.
    if (box.width() == 0 && box.height() == 0)
        return QByteArray();
    const QByteArray content = stream->decodedData()->data();
    if (drawsNothing(content))
        return QByteArray();
    try {
        const auto blank = QBPDFDocument::blankDocument();
        const auto pageDictionary = blank->pages().first()->pageDictionary();
        // This map is a working copy: the changes below reach the page only through
        // setDictionaryValue.
        QBPDFDictionaryMap entries = pageDictionary->dictionaryValue();
        // With the form's box as the page's media box, the content can be used with its
        // coordinates unchanged.
        entries.insert(u"MediaBox"_s, QBPDFObjectArrayFromRect(box));
        const auto contents = pageDictionary->dictionaryValue().value(u"Contents"_s);
        // The new stream takes over the number of the blank page's content, so it replaces that
        // object. A new number is reserved when the page has no content object or a direct one.
        const quint32 number = contents && contents->objectNumber() ? contents->objectNumber() : qbpdf::documentDetail(*blank).reserveObjectNumber();
        const quint32 generation = contents ? contents->generation() : 0;
        blank->setObject(QBPDFMakeStreamByDeflatingWithID(content, qbpdf::objectHolder(blank), number, generation), number, generation);
        entries.insert(u"Contents"_s, QBPDFMakeReferenceWithID(qbpdf::objectHolder(blank), number, generation));
        // The one-page PDF stands alone: the form's resources become the page's own.
        if (const QBPDFObjectPtr resources = stream->object(u"Resources"_s)) {
            // The set starts empty because the target is a new document that has received none of
            // the source's objects yet.
            QSet<quint32> copied;
            qbpdf::ResourceCopier copier(copied, blank);
            if (const QBPDFObjectPtr copy = copier.copy(resources))
                entries.insert(u"Resources"_s, copy);
        }
        // Must come before changedDocData(), which would otherwise be taken from a page without
        // the new box, content and resources.
        pageDictionary->setDictionaryValue(entries);
        return blank->changedDocData();
    } catch (const qbpdf::NamedException &exception) {
        qbpdf::logLine(u"appearance PDF could not be made: %1"_s.arg(exception.reason()));
        return QByteArray();
    }
}

// Uses the caller's set of object numbers and, unlike onePagePDFOfAppearance, names no target
// document. The page argument is not used.
QBPDFObjectPtr QBPDFAnnotation::copyResourcesFor(const QBPDFObjectPtr &object, const std::shared_ptr<QBPDFPage> &,
                                                 QSet<quint32> &objectNumbers)
{
    qbpdf::ResourceCopier copier(objectNumbers);
    return copier.copy(object);
}
