/*
 * Turns a page's content streams into text blobs, images and a stream structure, and swaps a
 * rewritten stream into the page. prepareContentModel drives the parse: it resets the old
 * products, registers the fonts, then calls parseContent, which merges the streams and feeds them
 * to the parser through a sink that works on this page. Results live in the content, text and font
 * components, guarded by a parse lock and a text lock; where both are needed the parse lock comes
 * first. A finished parse can be captured and put back with parsedContent and
 * restoreParsedContent.
 */
#include <QBPDFKit/page/QBPDFPage.h>
#include "page/QBPDFPagePrivate.h"

#include "content/ContentParser.h"
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/fonts/QBPDFFont.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/support/NotificationCenter.h>
#include "support/Log.h"
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include "support/LogScope.h"
#include "page/PageContent.h"
#include "page/PageContentSink.h"
#include "page/ParsedContent.h"
#include "page/PageFonts.h"
#include "page/PageHost.h"
#include "text/PageTextModel.h"
#include "text/AttributedString.h"
#include <QBPDFKit/text/QBPDFTextBlob.h>
#include "text/TextOperandParser.h"
#include "page/TextPresenceScan.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Imprint content streams count only once flattened into the page.
bool isTakenForParsing(const QBPDFObjectStream &stream)
{
    const auto dictionary = stream.dictionary();
    // A stream without the FolvexImprint key is taken whatever Flattened says. With the key, a
    // missing Flattened counts as false and the stream is left out.
    return !dictionary || !dictionary->object(u"FolvexImprint"_s)
        || dictionary->booleanFor(u"Flattened"_s).value_or(false);
}

bool isImprintMarker(const QBPDFObjectStream &stream)
{
    const auto dictionary = stream.dictionary();
    // Only the presence of the key matters; its value is not looked at.
    return dictionary && dictionary->object(u"FolvexMarker"_s);
}

} // namespace

QList<std::shared_ptr<QBPDFObjectStream>> qbpdf::QBPDFPagePrivate::contentStreams() const
{
    const auto dictionary = m_page.pageDictionary();
    const QBPDFObjectPtr contents = dictionary ? dictionary->object(u"Contents"_s) : nullptr;
    // A lone stream is returned as it is; the imprint test applies to the elements of an array.
    if (const auto single = contents ? contents->asStream() : nullptr)
        return {single};
    QList<std::shared_ptr<QBPDFObjectStream>> streams;
    if (const auto array = contents ? contents->asArray() : nullptr) {
        for (const QBPDFObjectPtr &element : array->arrayValue()) {
            if (const auto stream = element ? element->asStream() : nullptr; stream && isTakenForParsing(*stream))
                streams.append(stream);
        }
    }
    return streams;
}

QList<std::shared_ptr<QBPDFObjectStream>> qbpdf::QBPDFPagePrivate::contentStreamsForParsing()
{
    const QList<std::shared_ptr<QBPDFObjectStream>> streams = contentStreams();
    // With no stream or just one there is nothing to merge, and the potential new stream stays
    // what it was.
    if (streams.size() < 2)
        return streams;

    // Several streams are parsed as one. The merged stream is compressed and numbered only when
    // it is installed, so a parse never spends time deflating or uses up numbers for nothing.
    QByteArray merged;
    for (const auto &stream : std::as_const(streams)) {
        if (isImprintMarker(*stream))
            continue;
        merged += stream->decodedData()->data();
        // Keeps the last token of one stream apart from the first of the next: "Q" followed by "q"
        // must become "Q q", not the unknown operator "Qq".
        merged += ' ';
        // Asked after the bytes were requested and appended: a failing stream is flagged, but
        // whatever could be decoded of it is still parsed.
        if (stream->decodingFailed())
            noteUndecodableContent();
    }
    const auto mergedStream =
        QBPDFMakeStreamWithID({}, merged, {0, quint64(merged.size())},
                              PageHost::installed().holder(m_page.pageDocument()), 0, 0);
    m_content->setPotentialNewStream(mergedStream);
    return {mergedStream};
}

void qbpdf::QBPDFPagePrivate::noteUndecodableContent()
{
    // Sets the flag and tests its old value in one step, so only the first failure is logged until
    // parseContent clears the flag for the next parse.
    if (std::exchange(content().hasUndecodableContent, true))
        return;
    qbpdf::logLine(u"Content of page %1 cannot be decoded; its text is incomplete."_s.arg(m_page.pageNumber() + 1));
}

void QBPDFPage::parseContent()
{
    std::lock_guard parsing(d->content().parseLock());
    // Taken before contentStreamsForParsing can replace it with the merged stream; it is put back
    // if both attempts fail.
    const auto previousNewStream = potentialNewStream();
    const auto document = pageDocument();
    const qbpdf::LogScope logScope(document ? qbpdf::PageHost::installed().diagnosticsSink(*document) : nullptr,
                                   {.objectNumber = objectNumber()});
    // Must be cleared before the streams are gathered, because merging them decodes them and may
    // already set the flag.
    d->content().hasUndecodableContent = false;
    const auto streams = d->contentStreamsForParsing();
    // At most two attempts, numbered 0 and 1; the number is passed on to the parser. The streams
    // are gathered once and serve both.
    for (quint32 retryCount = 0; retryCount < 2; ++retryCount) {
        const auto structure = QBPDFStreamStructure::create();
        d->content().setStreamStructure(structure);
        // The cost counts the content this parse reads, not every parse's since the page was made.
        setCacheCost(0);
        d->content().parseTreeBytes = 0;
        try {
            parseContentStreams(streams, structure, retryCount);
            return;
        } catch (const std::exception &exception) {
            qbpdf::logLine(u"Content of page %1 could not be parsed: %2"_s.arg(m_pageNumber + 1).arg(QString::fromUtf8(exception.what())));
        }
        // After a second failure the page keeps this marked structure. It is not null, so
        // hasStreamStructure answers true and streamStructure does not start another parse.
        structure->markUnusable();
        // The retry starts from nothing, so no text is read twice; the last attempt keeps
        // what it read.
        if (retryCount == 0)
            d->resetParseProducts();
    }
    // The page keeps its own streams: the merged one of this parse is not offered for installing.
    setPotentialNewStream(previousNewStream);
}

void QBPDFPage::parseContentStreams(const QList<std::shared_ptr<QBPDFObjectStream>> &streams,
                                    const std::shared_ptr<QBPDFStreamStructure> &structure, quint32 retryCount)
{
    qbpdf::PageContentSink sink(*this);
    qbpdf::ContentParser::parseContentStreams(sink, streams, structure, retryCount);
}

std::shared_ptr<QBPDFTextBlob> QBPDFPage::parseTextBlobs(const std::shared_ptr<QBPDFObjectStream> &stream,
                                                         qbpdf::Range range, QByteArrayView data)
{
    // Rewrites are collected only while the content has a rewrites dictionary; otherwise the
    // operand is just read into a blob.
    const bool rewriting = d->content().hasRewritesDictionary();
    qbpdf::TextOperandParser::ShownText shown;
    const auto fonts = [this](const QString &name) { return fontWithName(name); };
    QBPDFGraphicsState &state = *d->content().gstate();
    // An operand that cannot be read yields null, and neither a blob nor a rewrite is recorded.
    if (!qbpdf::TextOperandParser::readOperand(state, fonts, range, data, rewriting, shown))
        return nullptr;
    // Worked out before the blob is made, since textBlob below takes over the contents of shown
    // and leaves nothing dependable to read.
    const auto rewrite = rewriting && !shown.decoded.codes.isEmpty()
        ? qbpdf::TextOperandParser::rewriteText(shown.decoded, shown.twoByte, data, range.end())
        : std::nullopt;
    // The last blob's baseline and the new blob's place in the list are read and set at once.
    std::lock_guard guard(d->text().lock());
    const auto blob =
        qbpdf::TextOperandParser::textBlob(std::move(shown), state, d->text().lastBlob(), stream, range, data);
    // The key is the blob's address, so a rewrite belongs to this very object and not to an equal
    // blob from another parse.
    if (rewrite)
        d->content().setRewriteText(quint64(quintptr(blob.get())), *rewrite);
    d->text().addBlob(blob);
    return blob;
}

// Builds the transform that turns a box clockwise by the angle and moves it back to the origin.
// For 90 degrees and a box of 200 by 100 at the origin, rotating by 270 maps (x, y) to (y, -x);
// the turned box starts at (0, -200), so 200 is added to y. The result maps (x, y) to (y, 200 -
// x), and the box becomes 100 by 200.
QTransform QBPDFPage::rectTransformForRotation(quint64 angle, const QRectF &bounds)
{
    QTransform rotation;
    // The remainder is taken first, so 450 turns like 90. Angle 0 becomes a full turn of 360
    // degrees.
    rotation.rotate(double(360 - angle % 360));
    // The turned box's lower-left corner goes to the origin.
    const QRectF turned = rotation.mapRect(bounds);
    // In QTransform the left factor applies first: rotate, then shift.
    const QTransform result = rotation * QTransform::fromTranslate(-turned.x(), -turned.y());
    // Rotation through sine and cosine can leave traces such as 1e-16 where an exact zero belongs,
    // for instance after the full turn used for angle 0.
    const auto clean = [](double value) { return std::abs(value) < 0.000001 ? 0.0 : value; };
    return QTransform(clean(result.m11()), clean(result.m12()), clean(result.m21()), clean(result.m22()),
                      clean(result.dx()), clean(result.dy()));
}

// Writes the six numbers in the order the PDF cm operator expects them, a b c d e f. QTransform
// multiplies row vectors as PDF does, so its members go out without transposing. The perspective
// members are not written; the transform must be affine.
QByteArray QBPDFPage::modifyCTMOperationForTransform(const QTransform &transform)
{
    QByteArray text;
    for (const double value : {transform.m11(), transform.m12(), transform.m21(), transform.m22(), transform.dx(),
                               transform.dy()}) {
        text += qbpdf::trimmedFloatBytes(value);
        text += ' ';
    }
    return text + "cm";
}

void qbpdf::QBPDFPagePrivate::resetParseProducts()
{
    // Held over both steps, so a thread that takes the text lock does not find the blobs gone
    // while the content's products are still the old ones.
    std::lock_guard guard(m_text->lock());
    m_text->clearBlobs();
    m_content->resetParseProducts();
}

void QBPDFPage::resetContent()
{
    // resetParseProducts takes this lock again on the same thread, so the text lock has to stay
    // recursive.
    std::lock_guard guard(d->text().lock());
    d->fonts().clear();
    d->text().clearLinesAndText();
    d->resetParseProducts();
    d->text().setPreparedForSelection(false);
    d->text().setPreparedForSearch(false);
    d->content().parsedFirstContentObject = false;
}

std::shared_ptr<const qbpdf::ParsedContent> QBPDFPage::parsedContent() const
{
    // The parse lock comes before the text lock, as in restoreParsedContent and during a parse,
    // where parseTextBlobs takes the text lock. The opposite order could deadlock two threads.
    std::lock_guard parsing(d->content().parseLock());
    std::lock_guard guard(d->text().lock());
    // The snapshot holds the same blob, line and image objects as the page, through shared
    // pointers; changing one of them afterwards shows in both. Taking both locks keeps the
    // prepared flags in step with the lists they describe.
    auto parsed = std::make_shared<qbpdf::ParsedContent>();
    const qbpdf::PageContent &content = d->content();
    parsed->structure = content.streamStructure();
    parsed->images = content.images();
    parsed->softMaskGroups = content.softMaskGroups();
    parsed->gstate = content.gstate();
    parsed->parsedFirstContentObject = content.parsedFirstContentObject;
    const qbpdf::PageTextModel &text = d->text();
    parsed->blobs = text.blobs();
    parsed->baselines = text.baselines();
    parsed->pageText = text.pageText();
    parsed->preparedForSearch = text.preparedForSearch();
    parsed->preparedForSelection = text.preparedForSelection();
    parsed->fonts.share(d->fonts());
    return parsed;
}

void QBPDFPage::restoreParsedContent(const qbpdf::ParsedContent &parsed)
{
    std::lock_guard parsing(d->content().parseLock());
    std::lock_guard guard(d->text().lock());
    qbpdf::PageContent &content = d->content();
    content.setStreamStructure(parsed.structure);
    content.setImages(parsed.images);
    content.setSoftMaskGroups(parsed.softMaskGroups);
    // A snapshot without a graphics state gets a fresh one, because parseTextBlobs dereferences
    // the state without a test.
    content.setGstate(parsed.gstate ? parsed.gstate : std::make_shared<QBPDFGraphicsState>());
    // The stack starts again with the current state as its only entry; saved states are not part
    // of the snapshot.
    content.setGstateStack({content.gstate()});
    content.parsedFirstContentObject = parsed.parsedFirstContentObject;
    qbpdf::PageTextModel &text = d->text();
    text.setModel(parsed.blobs, parsed.baselines, parsed.pageText);
    text.setPreparedForSearch(parsed.preparedForSearch);
    text.setPreparedForSelection(parsed.preparedForSelection);
    d->fonts().share(parsed.fonts);
}

void QBPDFPage::useNewStream()
{
    const auto dictionary = pageDictionary();
    if (!dictionary)
        return;
    const QBPDFObjectPtr contents = dictionary->object(u"Contents"_s);
    const auto array = contents ? contents->asArray() : nullptr;
    // Copied now because the call to the content's useNewStream below changes Contents, and the
    // old order is needed to rebuild it.
    const QBPDFArrayList before = array ? array->arrayValue() : QBPDFArrayList();
    const auto single = contents ? contents->asStream() : nullptr;
    const bool wasUsingNewStream = isUsingNewStream();
    d->content().useNewStream(*dictionary, pageDocument(), m_pageNumber);
    // Goes on only if this call switched the page over; a stream in use before, or one that was
    // not installed, leaves nothing to rearrange.
    if (wasUsingNewStream || !isUsingNewStream())
        return;
    // The streams the new one replaces let their decoded bytes go: they are the page's content
    // no more (an undo listing them again has them decoded again).
    if (single)
        single->releaseDecodedData();
    // The new stream stands where the streams it was parsed from stood; the streams the content
    // was not parsed from (page objects' drawings, the marker pair) stay where they were.
    const QBPDFObjectPtr installed = dictionary->arrayFor(u"Contents"_s)->arrayValue().value(0);
    QBPDFArrayList entries;
    bool placed = false;
    for (const QBPDFObjectPtr &entry : before) {
        const auto stream = entry ? entry->asStream() : nullptr;
        // Null entries and entries that are not streams do not reach the rebuilt array.
        if (!stream)
            continue;
        if (!isTakenForParsing(*stream) || isImprintMarker(*stream)) {
            entries.append(entry);
            continue;
        }
        stream->releaseDecodedData();
        // Only the first parsed stream is replaced by the new one; the later ones are left out, as
        // their content is already merged into it.
        if (!std::exchange(placed, true))
            entries.append(installed);
    }
    // Nothing besides the new stream was kept, so Contents can stay as the installation left it.
    // This is also the way out when Contents was a single stream and the old list is empty.
    if (entries.size() == (placed ? 1 : 0))
        return;
    // Streams were kept but none of the old ones was parsed, so there is no place to take over and
    // the new stream goes to the front.
    if (!placed)
        entries.prepend(installed);
    dictionary->setObject(u"Contents"_s, QBPDFMakeArray(entries));
}

bool QBPDFPage::hasNewStream() const
{
    return d->content().hasNewStream();
}

bool QBPDFPage::isUsingNewStream() const
{
    return d->content().isUsingNewStream();
}

std::shared_ptr<QBPDFObjectStream> QBPDFPage::potentialNewStream() const
{
    return d->content().potentialNewStream();
}

void QBPDFPage::setPotentialNewStream(const std::shared_ptr<QBPDFObjectStream> &stream)
{
    d->content().setPotentialNewStream(stream);
}

std::shared_ptr<QBPDFStreamStructure> QBPDFPage::streamStructure()
{
    // Held over the test, the preparation and the read, so that an eviction on another thread
    // cannot remove the structure in between. prepareForSearch takes the same recursive lock
    // again.
    std::lock_guard parsing(d->content().parseLock());
    if (!hasStreamStructure())
        prepareForSearch();
    return d->content().streamStructure();
}

bool QBPDFPage::hasStreamStructure() const
{
    return d->content().streamStructure() != nullptr;
}

bool qbpdf::QBPDFPagePrivate::contentShowsTextForSure()
{
    // Imprint markers show no text: taken or not, they change nothing here.
    const QList<std::shared_ptr<QBPDFObjectStream>> streams = contentStreams();
    // The page dictionary needs no null test here: contentStreams returns an empty list without
    // one, and the first condition then ends the evaluation.
    return !streams.isEmpty()
        && qbpdf::TextPresenceScan::findsText(streams, m_page.pageDictionary()->objectFromAncestorsForKey(u"Resources"_s));
}

void qbpdf::QBPDFPagePrivate::prepareContentModel()
{
    std::lock_guard parsing(m_content->parseLock());
    // The order matters. The reset empties the font table, so it must come before the fonts are
    // registered, and parsing looks fonts up by name, so it must come last.
    m_page.resetContent();
    const auto dictionary = m_page.pageDictionary();
    // Resources may be inherited from a parent in the page tree, hence the search through the
    // ancestors and not only in the page's own dictionary.
    const auto resources = dictionary ? dictionary->objectFromAncestorsForKey(u"Resources"_s) : nullptr;
    m_page.setupFontInfo(resources, QString());
    m_page.parseContent();
}

void QBPDFPage::setupFontInfo(const QBPDFObjectPtr &resources, const QString &fontPrefix)
{
    // Missing resources, or ones that are not a dictionary, add no fonts and are not an error.
    const auto dictionary = resources ? resources->asDictionary() : nullptr;
    if (dictionary)
        setupFontInfoWithDictionary(dictionary->object(u"Font"_s), fontPrefix);
}

void QBPDFPage::setupFontInfoWithDictionary(const QBPDFObjectPtr &fonts, const QString &fontPrefix)
{
    const auto fontDictionary = fonts ? fonts->asDictionary() : nullptr;
    if (!fontDictionary)
        return;
    const auto document = pageDocument();
    const QBPDFDictionaryMap entries = fontDictionary->dictionaryValue();
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
        const QString &name = entry.key();
        // An entry that is null or no dictionary is logged and skipped, and the loop goes on with
        // the next name.
        const QBPDFObjectPtr font = entry.value() ? entry.value()->asDictionary() : nullptr;
        if (!font) {
            qbpdf::logLine(u"Font \"%1\" does not reference a valid font dictionary!"_s.arg(name));
            continue;
        }
        // The try block sits inside the loop so that a font that cannot be created costs only
        // itself; the remaining fonts are still added.
        try {
            // With a document the font comes from the installed host; a page without one builds it
            // straight from the dictionary.
            addFont(document ? qbpdf::PageHost::installed().fontForDictionary(*document, font)
                             : QBPDFFont::fontWithFontDictionary(font),
                    name, fontPrefix);
        } catch (const std::exception &exception) {
            qbpdf::logLine(u"Font \"%1\" is invalid and could not be created: %2"_s.arg(name, QString::fromUtf8(exception.what())));
        }
    }
}

void QBPDFPage::addFont(const std::shared_ptr<QBPDFFont> &font, const QString &name, const QString &prefix)
{
    d->fonts().add(font, name, prefix);
}

std::shared_ptr<QBPDFFont> QBPDFPage::fontWithName(const QString &name) const
{
    return d->fonts().fontWithName(name);
}

QMap<QString, std::shared_ptr<QBPDFFont>> QBPDFPage::pageFonts() const
{
    return d->fonts().all();
}

QList<std::shared_ptr<QBPDFTextBlob>> QBPDFPage::pageTextBlobs() const
{
    // Answers with the blobs as they stand; unlike streamStructure, this does not prepare the page
    // first.
    return d->text().blobs();
}

void QBPDFPage::setPageTextBlobs(const QList<std::shared_ptr<QBPDFTextBlob>> &blobs)
{
    d->content().setOcrPDFData({}); // drawn from the old blobs
    d->text().setBlobs(blobs);
    // Posted on the calling thread, after the locks are released.
    qbpdf::NotificationCenter::defaultCenter().post(u"textBlobs"_s, shared_from_this());
}

std::optional<QMap<quint64, QByteArray>> QBPDFPage::rewritesDictionary() const
{
    return d->content().rewritesDictionary();
}

void QBPDFPage::setRewritesDictionary(const std::optional<QMap<quint64, QByteArray>> &rewrites)
{
    // Has to be set before the parse that should fill it, since parseTextBlobs checks for the
    // dictionary at each operand.
    d->content().setRewritesDictionary(rewrites);
}

QList<std::shared_ptr<QBPDFImage>> QBPDFPage::pageImages() const
{
    return d->content().images();
}

QList<std::shared_ptr<QBPDFBaseline>> QBPDFPage::pageBaselines() const
{
    return d->text().baselines();
}

void QBPDFPage::setPageBaselines(const QList<std::shared_ptr<QBPDFBaseline>> &baselines)
{
    d->text().setBaselines(baselines);
    // Posted on the calling thread, after the locks are released.
    qbpdf::NotificationCenter::defaultCenter().post(u"baselines"_s, shared_from_this());
}

QByteArray QBPDFPage::ocrPDFData() const
{
    return d->content().ocrPDFData();
}

void QBPDFPage::setOcrPDFData(const QByteArray &data)
{
    d->content().setOcrPDFData(data);
}
