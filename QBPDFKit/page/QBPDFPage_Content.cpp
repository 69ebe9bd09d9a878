#include <QBPDFKit/page/QBPDFPage.h>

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
#include "page/PageFonts.h"
#include "page/PageHost.h"
#include "text/PageTextModel.h"
#include "text/AttributedString.h"
#include <QBPDFKit/text/QBPDFTextBlob.h>
#include "text/TextOperandParser.h"

using namespace Qt::StringLiterals;

namespace {

// Imprint content streams count only once flattened into the page.
bool isTakenForParsing(const QBPDFObjectStream &stream)
{
    const auto dictionary = stream.dictionary();
    return !dictionary || !dictionary->object(u"FolvexImprint"_s)
        || dictionary->booleanFor(u"Flattened"_s).value_or(false);
}

bool isImprintMarker(const QBPDFObjectStream &stream)
{
    const auto dictionary = stream.dictionary();
    return dictionary && dictionary->object(u"FolvexMarker"_s);
}

} // namespace

QList<std::shared_ptr<QBPDFObjectStream>> QBPDFPage::contentStreamsForParsing()
{
    const QBPDFObjectPtr contents = m_pageDictionary ? m_pageDictionary->object(u"Contents"_s) : nullptr;
    if (const auto single = contents ? contents->asStream() : nullptr)
        return {single};
    QList<std::shared_ptr<QBPDFObjectStream>> streams;
    if (const auto array = contents ? contents->asArray() : nullptr) {
        for (const QBPDFObjectPtr &element : array->arrayValue()) {
            if (const auto stream = element ? element->asStream() : nullptr; stream && isTakenForParsing(*stream))
                streams.append(stream);
        }
    }
    if (streams.size() < 2)
        return streams;

    // Several streams are parsed as one. The merged stream is compressed and numbered only when
    // it is installed, so a parse never spends time deflating or uses up numbers for nothing.
    QByteArray merged;
    for (const auto &stream : std::as_const(streams)) {
        if (isImprintMarker(*stream))
            continue;
        merged += stream->decodedData()->data();
        merged += ' ';
    }
    const auto mergedStream =
        QBPDFMakeStreamWithID({}, merged, {0, quint64(merged.size())},
                              qbpdf::PageHost::installed().holder(pageDocument()), 0, 0);
    setPotentialNewStream(mergedStream);
    return {mergedStream};
}

void QBPDFPage::parseContent()
{
    std::lock_guard parsing(m_content->parseLock());
    const auto previousNewStream = potentialNewStream();
    const auto document = pageDocument();
    const qbpdf::LogScope logScope(document ? qbpdf::PageHost::installed().diagnosticsSink(*document) : nullptr,
                                   {.objectNumber = objectNumber()});
    const auto streams = contentStreamsForParsing();
    for (quint32 retryCount = 0; retryCount < 2; ++retryCount) {
        const auto structure = QBPDFStreamStructure::create();
        m_content->setStreamStructure(structure);
        // The cost counts the content this parse reads, not every parse's since the page was made.
        setCacheCost(0);
        setParseTreeBytes(0);
        try {
            parseContentStreams(streams, structure, retryCount);
            return;
        } catch (const std::exception &exception) {
            qbpdf::logLine(u"Content of page %1 could not be parsed: %2"_s.arg(m_pageNumber).arg(QString::fromUtf8(exception.what())));
        }
        structure->markUnusable();
        // The retry starts from nothing, so no text is read twice; the last attempt keeps
        // what it read.
        if (retryCount == 0)
            resetParseProducts();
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
    const bool rewriting = hasRewritesDictionary();
    qbpdf::TextOperandParser::ShownText shown;
    const auto fonts = [this](const QString &name) { return fontWithName(name); };
    QBPDFGraphicsState &state = *m_content->gstate();
    if (!qbpdf::TextOperandParser::readOperand(state, fonts, range, data, rewriting, shown))
        return nullptr;
    const auto rewrite = rewriting && !shown.decoded.codes.isEmpty()
        ? qbpdf::TextOperandParser::rewriteText(shown.decoded, shown.twoByte, data, range.end())
        : std::nullopt;
    // The last blob's baseline and the new blob's place in the list are read and set at once.
    std::lock_guard guard(m_text->lock());
    const auto blob =
        qbpdf::TextOperandParser::textBlob(std::move(shown), state, lastTextBlob(), stream, range, data);
    if (rewrite)
        setRewriteText(quint64(quintptr(blob.get())), *rewrite);
    addTextBlob(blob);
    return blob;
}

QTransform QBPDFPage::rectTransformForRotation(quint64 angle, const QRectF &bounds)
{
    QTransform rotation;
    rotation.rotate(double(360 - angle % 360));
    // The turned box's lower-left corner goes to the origin.
    const QRectF turned = rotation.mapRect(bounds);
    const QTransform result = rotation * QTransform::fromTranslate(-turned.x(), -turned.y());
    const auto clean = [](double value) { return std::abs(value) < 0.000001 ? 0.0 : value; };
    return QTransform(clean(result.m11()), clean(result.m12()), clean(result.m21()), clean(result.m22()),
                      clean(result.dx()), clean(result.dy()));
}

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

void QBPDFPage::resetParseProducts()
{
    std::lock_guard guard(m_text->lock());
    m_text->clearBlobs();
    m_content->resetParseProducts();
}

void QBPDFPage::resetContent()
{
    std::lock_guard guard(m_text->lock());
    m_fonts->clear();
    m_text->clearLinesAndText();
    resetParseProducts();
    m_text->setPreparedForSelection(false);
    m_text->setPreparedForSearch(false);
    m_content->parsedFirstContentObject = false;
}

void QBPDFPage::useNewStream()
{
    if (!m_pageDictionary)
        return;
    const QBPDFObjectPtr contents = m_pageDictionary->object(u"Contents"_s);
    const auto array = contents ? contents->asArray() : nullptr;
    const QBPDFArrayList before = array ? array->arrayValue() : QBPDFArrayList();
    const bool wasUsingNewStream = isUsingNewStream();
    m_content->useNewStream(*m_pageDictionary, pageDocument(), m_pageNumber);
    if (wasUsingNewStream || !isUsingNewStream())
        return;
    // The new stream stands where the streams it was parsed from stood; the streams the content
    // was not parsed from (page objects' drawings, the marker pair) stay where they were.
    const QBPDFObjectPtr installed = m_pageDictionary->arrayFor(u"Contents"_s)->arrayValue().value(0);
    QBPDFArrayList entries;
    bool placed = false;
    for (const QBPDFObjectPtr &entry : before) {
        const auto stream = entry ? entry->asStream() : nullptr;
        if (!stream)
            continue;
        if (!isTakenForParsing(*stream) || isImprintMarker(*stream))
            entries.append(entry);
        else if (!std::exchange(placed, true))
            entries.append(installed);
    }
    if (entries.size() == (placed ? 1 : 0))
        return;
    if (!placed)
        entries.prepend(installed);
    m_pageDictionary->setObject(u"Contents"_s, QBPDFMakeArray(entries));
}

bool QBPDFPage::hasNewStream() const
{
    return m_content->hasNewStream();
}

bool QBPDFPage::isUsingNewStream() const
{
    return m_content->isUsingNewStream();
}

std::shared_ptr<QBPDFObjectStream> QBPDFPage::potentialNewStream() const
{
    return m_content->potentialNewStream();
}

void QBPDFPage::setPotentialNewStream(const std::shared_ptr<QBPDFObjectStream> &stream)
{
    m_content->setPotentialNewStream(stream);
}

std::shared_ptr<QBPDFStreamStructure> QBPDFPage::streamStructure()
{
    std::lock_guard parsing(m_content->parseLock());
    if (!hasStreamStructure())
        prepareForSearch();
    return m_content->streamStructure();
}

bool QBPDFPage::hasStreamStructure() const
{
    return m_content->streamStructure() != nullptr;
}

void QBPDFPage::prepareContentModel()
{
    std::lock_guard parsing(m_content->parseLock());
    resetContent();
    const auto resources = m_pageDictionary ? m_pageDictionary->objectFromAncestorsForKey(u"Resources"_s) : nullptr;
    setupFontInfo(resources, QString());
    parseContent();
}

void QBPDFPage::setupFontInfo(const QBPDFObjectPtr &resources, const QString &fontPrefix)
{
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
        const QBPDFObjectPtr font = entry.value() ? entry.value()->asDictionary() : nullptr;
        if (!font) {
            qbpdf::logLine(u"Font \"%1\" does not reference a valid font dictionary!"_s.arg(name));
            continue;
        }
        try {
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
    m_fonts->add(font, name, prefix);
}

std::shared_ptr<QBPDFFont> QBPDFPage::fontWithName(const QString &name) const
{
    return m_fonts->fontWithName(name);
}

QMap<QString, std::shared_ptr<QBPDFFont>> QBPDFPage::pageFonts() const
{
    return m_fonts->all();
}

QList<std::shared_ptr<QBPDFTextBlob>> QBPDFPage::pageTextBlobs() const
{
    return m_text->blobs();
}

void QBPDFPage::setPageTextBlobs(const QList<std::shared_ptr<QBPDFTextBlob>> &blobs)
{
    m_content->setOcrPDFData({}); // drawn from the old blobs
    m_text->setBlobs(blobs);
    // Posted on the calling thread, after the locks are released.
    qbpdf::NotificationCenter::defaultCenter().post(u"textBlobs"_s, shared_from_this());
}

void QBPDFPage::addTextBlob(const std::shared_ptr<QBPDFTextBlob> &blob)
{
    m_text->addBlob(blob);
}

std::shared_ptr<QBPDFTextBlob> QBPDFPage::lastTextBlob() const
{
    return m_text->lastBlob();
}

std::optional<QMap<quint64, QByteArray>> QBPDFPage::rewritesDictionary() const
{
    return m_content->rewritesDictionary();
}

void QBPDFPage::setRewritesDictionary(const std::optional<QMap<quint64, QByteArray>> &rewrites)
{
    m_content->setRewritesDictionary(rewrites);
}

bool QBPDFPage::hasRewritesDictionary() const
{
    return m_content->hasRewritesDictionary();
}

void QBPDFPage::setRewriteText(quint64 blobKey, const QByteArray &text)
{
    m_content->setRewriteText(blobKey, text);
}

QList<std::shared_ptr<QBPDFImage>> QBPDFPage::pageImages() const
{
    return m_content->images();
}

void QBPDFPage::addImage(const std::shared_ptr<QBPDFImage> &image)
{
    m_content->addImage(image);
}

QList<std::shared_ptr<QBPDFBaseline>> QBPDFPage::pageBaselines() const
{
    return m_text->baselines();
}

void QBPDFPage::setPageBaselines(const QList<std::shared_ptr<QBPDFBaseline>> &baselines)
{
    m_text->setBaselines(baselines);
    // Posted on the calling thread, after the locks are released.
    qbpdf::NotificationCenter::defaultCenter().post(u"baselines"_s, shared_from_this());
}

QByteArray QBPDFPage::ocrPDFData() const
{
    return m_content->ocrPDFData();
}

void QBPDFPage::setOcrPDFData(const QByteArray &data)
{
    m_content->setOcrPDFData(data);
}
