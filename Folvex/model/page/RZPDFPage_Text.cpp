// Writing edits of the page's text into its content streams.
#include "model/page/RZPDFPage.h"

#include "platform/MainThread.h"

#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

namespace {

// The buffer with the edits applied; none when a range does not lie inside the buffer at its
// turn. The fonts that inserted content needs are gathered into `fonts`.
std::optional<QByteArray> edited(QByteArray buffer, const QList<qbpdf::Range> &ranges,
                                 const QList<RZPDFPage::ContentReplacement> &replacements, const QByteArray &eol,
                                 QBPDFDictionaryMap &fonts)
{
    // Edits apply one after another, so each range counts in the buffer as earlier edits left it.
    // An insertion ignores its own range and goes in front of the bytes last replaced, or at the
    // start if there are none. In "abcdef", replacing (4, 1) by "XY" gives "abcdXYf"; an insertion
    // after that lands between "d" and "X".
    qsizetype insertionPoint = 0;
    for (qsizetype index = 0; index < ranges.size(); ++index) {
        const qbpdf::Range range = ranges.at(index);
        if (const auto *bytes = std::get_if<QByteArray>(&replacements.at(index))) {
            if (range.location < 0 || range.length < 0 || range.end() > buffer.size())
                return std::nullopt;
            buffer.replace(range.location, range.length, *bytes);
            insertionPoint = range.location;
        } else {
            const auto &insertion = std::get<RZPDFPage::ContentInsertion>(replacements.at(index));
            // The line end keeps the inserted operators apart from the bytes before them. The
            // insertion point does not move, so of two insertions in a row the second ends up in
            // front of the first.
            buffer.insert(insertionPoint, eol + insertion.content);
            fonts.insert(insertion.fonts);
        }
    }
    return buffer;
}

// Either entry is enough, so a form that leaves out its /Type is still recognised.
bool isFormXObject(const QBPDFObjectStream &stream)
{
    const auto type = stream.nameFor(u"Type"_s);
    const auto subtype = stream.nameFor(u"Subtype"_s);
    return (type && type->stringValue() == u"XObject"_s) || (subtype && subtype->stringValue() == u"Form"_s);
}

// Puts the object into its document under its own number and generation; an object without a
// document is left as it is.
void store(const QBPDFObjectPtr &object)
{
    if (const auto document = object->document())
        document->setObject(object, object->objectNumber(), object->generation());
}

} // namespace

// Does nothing without fonts to add or without a /Resources dictionary on the page. A missing
// /Font dictionary is created and attached first, so that the new entries are reachable from the
// page.
void RZPDFPage::addFontResources(const QBPDFDictionaryMap &fonts)
{
    const auto resources = m_pdfPage ? m_pdfPage->pageDictionary()->dictionaryFor(u"Resources"_s) : nullptr;
    if (fonts.isEmpty() || !resources)
        return;
    auto fontDictionary = resources->dictionaryFor(u"Font"_s);
    if (!fontDictionary) {
        fontDictionary = QBPDFMakeDictionary({});
        resources->setObject(u"Font"_s, fontDictionary);
    }
    fontDictionary->addEntriesFromDictionary(fonts);
}

// Each range pairs with the replacement at the same index. All checks come before the first
// change, so a false result leaves the page's fonts and the stream untouched.
bool RZPDFPage::replaceRanges(const QList<qbpdf::Range> &ranges, const QList<ContentReplacement> &replacements,
                              const std::shared_ptr<QBPDFObjectStream> &content)
{
    FOLVEX_ASSERT_MAIN_THREAD();
    if (!content || !m_pdfPage || ranges.size() != replacements.size())
        return false;
    const QByteArray decoded = content->decodedData()->data();
    // Asked only after the data has been decoded, and before any edit: writing back a partly
    // decoded buffer would lose the rest of the content.
    if (content->decodingFailed())
        return false;
    const auto document = content->document();
    const QByteArray eol = document ? document->EOL() : QByteArray("\n");
    QBPDFDictionaryMap fonts;
    const std::optional<QByteArray> buffer = edited(decoded, ranges, replacements, eol, fonts);
    if (!buffer)
        return false;
    addFontResources(fonts);

    // This stream serves only as a source of compressed bytes and the entries describing them; the
    // existing content object takes both over, so references to it stay valid.
    const auto deflated = QBPDFMakeStreamByDeflatingWithID(*buffer, content->holder(), content->objectNumber(),
                                                           content->generation());
    QBPDFDictionaryMap encoding;
    for (const QString &key : {u"Length"_s, u"Filter"_s, u"DecodeParms"_s, u"DP"_s}) {
        // An entry the new stream does not have is left out of the map rather than passed as null.
        if (const auto value = deflated->dictionaryValue().value(key))
            encoding.insert(key, value);
    }
    content->updateEncodedData(deflated->storedBytes(), encoding);

    // A merged stream waiting to be installed is built from the streams themselves.
    if (m_pdfPage->hasNewStream() && !m_pdfPage->isUsingNewStream())
        return true;
    // A form is an object of its own, not part of the page's /Contents, so it is stored under its
    // own number and the page's stream is not touched.
    if (isFormXObject(*content)) {
        store(content);
        return true;
    }
    // The merged stream is preferred over the one in /Contents. If neither exists, or the target
    // is the edited stream itself, storing that stream is enough.
    auto target = m_pdfPage->potentialNewStream();
    if (!target)
        target = m_pdfPage->pageDictionary()->streamFor(u"Contents"_s);
    if (!target || target == content) {
        store(content);
        return true;
    }
    // The page draws from a different stream than the one edited, so the whole edited buffer is
    // also written under that stream's object number; otherwise the page would keep its old
    // content.
    store(QBPDFMakeStreamByDeflatingWithID(*buffer, target->holder(), target->objectNumber(), target->generation()));
    return true;
}
