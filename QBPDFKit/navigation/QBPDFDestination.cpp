/*
 * Reads a PDF destination from its dictionary into a type, a page, a fit mode and operands, and
 * writes such dictionaries for a page, a URL or another file. readDictionary takes the Dest entry
 * or else the action under A; page targets of both go through configureDestTypePage, which
 * resolves names, finds the page and then reads the fit. The dictionary is shared with whoever
 * passed it in, so setters edit it in place, while setBounds changes members only. The document
 * must be set before reading, because names, page numbers and relative file paths are resolved
 * against it.
 */
#include <QBPDFKit/navigation/QBPDFDestination.h>

#include "navigation/PageLookup.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectNull.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "support/Log.h"

#include <QDir>
#include <QFileInfo>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// The fit names by fit mode (index 0 unused), and the operands each reads, in array order.
enum class Operand { Left, Bottom, Right, Top, Zoom };
struct FitName
{
    QLatin1StringView name;
    QList<Operand> operands;
};
// The position is the fit mode's value, and the operand lists serve both readFitAndOperands and
// pageDestination, so a change here alters reading and writing alike.
const std::array<FitName, 9> &fitNames()
{
    static const std::array<FitName, 9> names = {{
        {""_L1, {}},
        {"XYZ"_L1, {Operand::Left, Operand::Top, Operand::Zoom}},
        {"Fit"_L1, {}},
        {"FitH"_L1, {Operand::Top}},
        {"FitV"_L1, {Operand::Left}},
        {"FitR"_L1, {Operand::Left, Operand::Bottom, Operand::Right, Operand::Top}},
        {"FitB"_L1, {}},
        {"FitBH"_L1, {Operand::Top}},
        {"FitBV"_L1, {Operand::Left}},
    }};
    return names;
}

QBPDFFitMode fitModeNamed(const QString &name)
{
    // Starts at 1 because 0 is the answer for an unknown name, on which readFitAndOperands gives
    // up.
    for (size_t mode = 1; mode < fitNames().size(); ++mode) {
        if (fitNames()[mode].name == name)
            return QBPDFFitMode(mode);
    }
    return 0;
}

// The fit name a destination array of `count` elements without a name stands for.
QString guessedFitName(qsizetype count)
{
    // The count includes the page. Four elements such as [page 10 700 0] are taken as XYZ with
    // left 10, top 700 and zoom 0; six are taken as FitR, whose four operands are elements 1 to 4.
    if (count <= 2)
        return u"Fit"_s;
    if (count == 3)
        return u"FitH"_s;
    return count <= 5 ? u"XYZ"_s : u"FitR"_s;
}

// An absolute file address for `path` taken relative to the folder of the document's file.
QUrl fileAddress(const std::shared_ptr<QBPDFDocument> &document, const QString &path)
{
    // With a document at /docs/a.pdf, "../b.pdf" becomes /docs/../b.pdf and is cleaned to /b.pdf.
    // A path that is already absolute ignores the folder. Without a document the base is empty,
    // which QDir takes as the current directory.
    const QString base = document ? QFileInfo(document->fileURL()).absolutePath() : QString();
    return QUrl::fromLocalFile(QDir::cleanPath(QDir(base).absoluteFilePath(path)));
}

QString textOf(const QBPDFObjectPtr &object)
{
    return object ? QBPDFStringValueOf(object->resolvedObject()) : QString();
}

}

std::shared_ptr<QBPDFDestination> QBPDFDestination::destinationWithDictionary(
    const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFDocument> &document)
{
    auto destination = std::make_shared<QBPDFDestination>();
    // Without a dictionary the empty one made by the constructor stays, so m_destDict is never
    // null and the setters have something to write to.
    if (dictionary)
        destination->m_destDict = dictionary;
    destination->m_document = document;
    destination->readDictionary();
    return destination;
}

// Operands start as PDF null objects rather than null pointers, because pageDestination appends
// them to its array as they are.
QBPDFDestination::QBPDFDestination()
    : m_destDict(QBPDFMakeDictionary({}))
    , m_topObj(QBPDFMakeNull())
    , m_leftObj(QBPDFMakeNull())
    , m_bottomObj(QBPDFMakeNull())
    , m_rightObj(QBPDFMakeNull())
    , m_zoomObj(QBPDFMakeNull())
{
}

// The copy is read anew from the same dictionary object, which both then share. What lives only in
// members, such as a rectangle given to setBounds, isn't carried over.
std::shared_ptr<QBPDFDestination> QBPDFDestination::copy() const
{
    return destinationWithDictionary(m_destDict, document());
}

void QBPDFDestination::readDictionary()
{
    try {
        // Dest wins when both entries are present; the action is looked at only without it.
        // storedDestinationArray follows the same order.
        if (const QBPDFObjectPtr dest = m_destDict->object(u"Dest"_s))
            configureDestTypePage(dest, false);
        else
            configureDestTypeOther(m_destDict);
    } catch (const qbpdf::NamedException &exception) {
        qbpdf::logLine(u"Caught exception while trying to parse destination dictionary: %1"_s.arg(exception.reason()));
        // Fields filled before the exception keep their values; only the type tells that the
        // reading failed.
        m_type = QBPDFDestinationTypeUnknown;
    }
}

QBPDFObjectPtr QBPDFDestination::explicitDestination(const QBPDFObjectPtr &value) const
{
    QBPDFObjectPtr destination = value ? value->resolvedObject() : nullptr;
    // A string or a name is a named destination and needs the document's table, so without a
    // document it leads nowhere.
    if (destination && (destination->objectType() == QBPDFObjectTypeString
                        || destination->objectType() == QBPDFObjectTypeName)) {
        // The document's table: its name tree wins over the catalog's "Dests".
        const auto doc = document();
        return doc ? doc->resolveDestination(destination) : nullptr;
    }
    // A destination may be wrapped in a dictionary, with the array under D.
    if (const auto dictionary = destination ? destination->asDictionary() : nullptr)
        destination = dictionary->object(u"D"_s);
    return destination;
}

void QBPDFDestination::configureDestTypePage(const QBPDFObjectPtr &value, bool gotoR)
{
    // Set before the value is checked: a missing or badly formed destination still counts as a
    // page destination, just one for which no page or fit was read.
    m_type = gotoR ? QBPDFDestinationTypeRemotePage : QBPDFDestinationTypePage;
    const QBPDFObjectPtr destination = explicitDestination(value);
    if (!destination || destination->objectType() == QBPDFObjectTypeNull)
        return;
    const auto array = destination->asArray();
    if (!array) {
        qbpdf::logLine(u"found badly formed Dest: %1"_s.arg(QString::fromLatin1(destination->directObject())));
        return;
    }
    readTargetPage(array, gotoR);
    readFitAndOperands(array->arrayValue());
}

void QBPDFDestination::readTargetPage(const std::shared_ptr<QBPDFObjectArray> &array, bool gotoR)
{
    const auto doc = document();
    QBPDFObjectPtr first = array->count() > 0 ? array->arrayValue().first() : nullptr;
    if (const auto number = first ? first->asInteger() : std::nullopt) {
        // A number in a remote destination counts pages of the other file, so it is only
        // remembered. In a local one it is an index into this document and is turned into a
        // reference, which the lookup below then handles like any other.
        if (gotoR) {
            m_fileDestinationPageNumber = *number;
        } else if (const auto target = doc ? qbpdf::pageAtIndex(*doc, *number) : nullptr) {
            first = QBPDFMakeReference(target->pageDictionary());
        }
    }
    // A page that is not in the document (one left behind when the file was split from a
    // larger one) is no page, never the first.
    const auto target = doc && first && first->objectType() == QBPDFObjectTypeReference
        ? qbpdf::pageForReference(*doc, first)
        : nullptr;
    // Assigned even when nothing was found, so a page from an earlier reading doesn't linger.
    m_page = target;
    // Stores the reference in the array itself: an element that was the index 0 now names that
    // page, not whichever page comes first later.
    if (target)
        array->setObject(0, QBPDFMakeReference(target->pageDictionary()));
}

void QBPDFDestination::readFitAndOperands(const QBPDFArrayList &elements)
{
    const qsizetype count = elements.size();
    QString fitName = guessedFitName(count);
    qsizetype index = 1;
    // Without a name in second place the operands start right after the page, at index 1 instead
    // of 2, and the fit guessed from the count stands.
    if (count >= 2 && elements[1] && elements[1]->resolvedObject()
        && elements[1]->resolvedObject()->objectType() == QBPDFObjectTypeName) {
        fitName = elements[1]->resolvedObject()->stringValue();
        index = 2;
    }
    const QBPDFFitMode mode = fitModeNamed(fitName);
    // An unknown fit name leaves the fit mode and the operands as they were.
    if (mode == 0)
        return;
    m_fit = mode;
    // The fit's operand list decides which member each element goes to: [page /FitR 10 20 110 220]
    // gives left 10, bottom 20, right 110 and top 220. When the array ends early, the remaining
    // operands keep their values; surplus elements are ignored.
    for (const Operand operand : fitNames()[mode].operands) {
        if (index >= count)
            break;
        const QBPDFObjectPtr value = elements[index++];
        const QBPDFObjectPtr resolved = value ? value->resolvedObject() : QBPDFMakeNull();
        switch (operand) {
        case Operand::Left:
            m_leftObj = resolved;
            break;
        case Operand::Bottom:
            m_bottomObj = resolved;
            break;
        case Operand::Right:
            m_rightObj = resolved;
            break;
        case Operand::Top:
            m_topObj = resolved;
            break;
        case Operand::Zoom:
            m_zoomObj = resolved;
            break;
        }
    }
}

void QBPDFDestination::configureDestTypeOther(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    const auto action = dictionary ? dictionary->dictionaryFor(u"A"_s) : nullptr;
    if (!action)
        return;
    const QString kind = textOf(action->object(u"S"_s));
    if (kind == "GoTo"_L1) {
        configureDestTypePage(action->object(u"D"_s), false);
    } else if (kind == "URI"_L1) {
        m_type = QBPDFDestinationTypeURL;
        const auto uri = action->stringFor(u"URI"_s);
        // Spaces and NUL characters are dropped throughout the text, not just at its ends: "a b c"
        // becomes "abc".
        m_URL = uri ? uri->stringValue().remove(u' ').remove(QChar(0)) : QString();
    } else if (kind == "GoToR"_L1) {
        configureFileSpec(action->object(u"F"_s));
        // Sets the remote type even when D is absent, so an action that names only a file is still
        // a remote destination.
        configureDestTypePage(action->object(u"D"_s), true);
    } else if (kind == "Launch"_L1) {
        configureFileSpec(action->object(u"F"_s));
        m_type = QBPDFDestinationTypeLaunch;
        m_fileDestinationPageNumber = 0;
    } else {
        qbpdf::logLine(u"TBI: '%1' action not supported"_s.arg(kind));
    }
}

void QBPDFDestination::configureFileSpec(const QBPDFObjectPtr &fileSpec)
{
    const QBPDFObjectPtr spec = fileSpec ? fileSpec->resolvedObject() : nullptr;
    if (!spec) {
        m_URL = u""_s;
        return;
    }
    std::optional<QUrl> address;
    if (const auto text = spec->asString()) {
        m_relativePath = text->stringValue();
        address = fileAddress(document(), m_relativePath);
    } else if (const auto dictionary = spec->asDictionary()) {
        const QString system = textOf(dictionary->object(u"FS"_s));
        const QString file = textOf(dictionary->object(u"F"_s));
        const QString mac = textOf(dictionary->object(u"Mac"_s));
        // With the URL file system, F is already a full address and must not be joined to the
        // document's folder.
        if (system == "URL"_L1 && dictionary->object(u"F"_s)) {
            m_relativePath = file;
            // The Mac name is preferred over F only when there is no FS entry at all. With F
            // "a.pdf" and Mac "b.pdf" the result is b.pdf; add an FS entry other than URL and it
            // is a.pdf.
            address = QUrl(file);
        } else if (system.isEmpty() && !dictionary->object(u"FS"_s) && !mac.isEmpty()) {
            m_relativePath = mac;
            address = fileAddress(document(), mac);
        } else if (!file.isEmpty()) {
            m_relativePath = file;
            address = fileAddress(document(), file);
        }
    }
    m_URL = address ? address->toString() : QString();
}

// The reverse of readFitAndOperands, built from the members rather than the stored dictionary:
// FitH with top 500 gives [page /FitH 500]. Without a valid fit mode the array holds just the page
// reference. It needs a page, and returns null without one.
std::shared_ptr<QBPDFObjectArray> QBPDFDestination::pageDestination() const
{
    const auto target = page();
    if (!target) {
        qbpdf::logLine(u"Attempting to create page destination dictionary for non-page destination"_s);
        return nullptr;
    }
    QBPDFArrayList elements{QBPDFMakeReference(target->pageDictionary())};
    if (m_fit > 0 && m_fit < fitNames().size()) {
        elements.append(QBPDFMakeName(fitNames()[m_fit].name));
        for (const Operand operand : fitNames()[m_fit].operands) {
            switch (operand) {
            case Operand::Left:
                elements.append(m_leftObj);
                break;
            case Operand::Bottom:
                elements.append(m_bottomObj);
                break;
            case Operand::Right:
                elements.append(m_rightObj);
                break;
            case Operand::Top:
                elements.append(m_topObj);
                break;
            case Operand::Zoom:
                elements.append(m_zoomObj);
                break;
            }
        }
    }
    return QBPDFMakeArray(elements);
}

void QBPDFDestination::setPage(const std::shared_ptr<QBPDFPage> &page)
{
    m_page = page;
    if (!page) {
        // Both entries go, since either of them could still lead somewhere when the dictionary is
        // read again.
        m_destDict->addEntriesFromDictionary({}, {u"A"_s, u"Dest"_s});
        return;
    }
    m_document = page->document();
    // The top left corner of what the page shows: the box's upper edge, wherever it starts.
    const QRectF box = page->croppedMediaBox().normalized();
    // In page space y grows upwards, so the upper edge is y plus height: a box at y 100 with
    // height 500 gives top 600. The null at the end is the zoom.
    const QBPDFArrayList view{QBPDFMakeReference(page->pageDictionary()), QBPDFMakeName(u"XYZ"_s),
                              QBPDFMakeReal(box.x()), QBPDFMakeReal(box.y() + box.height()), QBPDFMakeNull()};
    m_destDict->addEntriesFromDictionary({{u"Dest"_s, QBPDFMakeArray(view)}}, {u"A"_s});
    // Reads the new entry back through the normal path, so that type, page, fit and operands match
    // what was stored.
    configureDestTypePage(m_destDict->object(u"Dest"_s), false);
}

void QBPDFDestination::setURL(const QString &url)
{
    const QBPDFDictionaryMap uriEntries{{u"S"_s, QBPDFMakeName(u"URI"_s)}, {u"URI"_s, QBPDFMakeString(url)}};
    // An action already there keeps its other entries and gets S and URI overwritten. A new action
    // instead takes the place of Dest, which would win over it on reading.
    if (const auto action = m_destDict->dictionaryFor(u"A"_s))
        action->addEntriesFromDictionary(uriEntries);
    else
        m_destDict->addEntriesFromDictionary({{u"A"_s, QBPDFMakeDictionary(uriEntries)}}, {u"Dest"_s});
    m_type = QBPDFDestinationTypeURL;
    m_page.reset();
    m_URL = url;
}

// Only the path is written to the dictionary, under F; the URL is kept in m_URL alone. A later
// reading works the address out again from the path and the document's folder.
void QBPDFDestination::setFileURL(const QUrl &fileURL, const QString &path, qint64 pageNumber)
{
    const QBPDFArrayList view{QBPDFMakeInteger(pageNumber), QBPDFMakeName(u"XYZ"_s), QBPDFMakeInteger(0),
                              QBPDFMakeInteger(10000), QBPDFMakeInteger(0)};
    const QBPDFDictionaryMap entries{{u"S"_s, QBPDFMakeName(u"GoToR"_s)},
                                     {u"D"_s, QBPDFMakeArray(view)},
                                     {u"F"_s, QBPDFMakeString(path)}};
    if (const auto action = m_destDict->dictionaryFor(u"A"_s))
        action->setDictionaryValue(entries);
    else
        m_destDict->addEntriesFromDictionary({{u"A"_s, QBPDFMakeDictionary(entries)}}, {u"Dest"_s});
    m_page.reset();
    m_URL = fileURL.toString();
    m_relativePath = path;
    m_fileDestinationPageNumber = pageNumber;
    m_type = QBPDFDestinationTypeRemotePage;
    m_fit = QBPDFFitModeXYZ;
}

// For a rectangle at (10, 20) sized 100 by 200 this gives left 10, bottom 20, right 110 and top
// 220. As the fit becomes XYZ, pageDestination then writes left, top and zoom, but not bottom or
// right.
void QBPDFDestination::setBounds(const QRectF &bounds)
{
    m_bottomObj = QBPDFMakeReal(bounds.y());
    m_leftObj = QBPDFMakeReal(bounds.x());
    m_topObj = QBPDFMakeReal(bounds.y() + bounds.height());
    m_rightObj = QBPDFMakeReal(bounds.x() + bounds.width());
    m_fit = QBPDFFitModeXYZ;
}

std::shared_ptr<QBPDFObjectArray> QBPDFDestination::storedDestinationArray() const
{
    if (const QBPDFObjectPtr dest = m_destDict->object(u"Dest"_s))
        return dest->asArray();
    const auto action = m_destDict->dictionaryFor(u"A"_s);
    return action ? action->arrayFor(u"D"_s) : nullptr;
}

void QBPDFDestination::replaceToLocalPage(const std::shared_ptr<QBPDFPage> &page)
{
    m_page = page;
    const auto array = storedDestinationArray();
    // Only the first element changes; fit and operands in the array stay. Without a page the array
    // isn't touched.
    if (page && array && array->count() > 0)
        array->setObject(0, QBPDFMakeReference(page->pageDictionary()));
}

QString QBPDFDestination::description() const
{
    if (m_type == QBPDFDestinationTypeUnknown)
        return u"<<< unknown type >>>"_s;
    if (m_type != QBPDFDestinationTypePage)
        return u"<QBPDFDestination: %1 %2>"_s.arg(m_type).arg(m_URL);
    const auto target = page();
    // Zoom is a factor and is printed as a percentage: 1.5 shows as 150%.
    return u"page:%1  fit:%2  %3 %4 %5 %6 %7%"_s.arg(target ? target->description() : u"(null)"_s)
        .arg(m_fit)
        .arg(top(), 0, 'f', 1)
        .arg(left(), 0, 'f', 1)
        .arg(bottom(), 0, 'f', 1)
        .arg(right(), 0, 'f', 1)
        .arg(zoom() * 100, 0, 'f', 0);
}

// The rectangle's y is the bottom edge and its height runs up to the top, the same layout that
// setBounds takes.
QRectF QBPDFDestination::bounds() const
{
    return QRectF(left(), bottom(), right() - left(), top() - bottom());
}

// A missing operand and one that isn't a number both count as 0, so callers can't tell them from a
// real 0.
double QBPDFDestination::valueOf(const QBPDFObjectPtr &operand)
{
    const auto number = operand ? operand->asNumber() : std::nullopt;
    return number.value_or(0.0);
}
