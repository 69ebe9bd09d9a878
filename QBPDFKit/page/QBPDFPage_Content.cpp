#include <QBPDFKit/page/QBPDFPage.h>

#include "content/QBPDFContentParser.h"
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/fonts/QBPDFFont.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/support/NotificationCenter.h>
#include <QBPDFKit/support/QBPDFLog.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include "support/LogScope.h"
#include "page/PageContentSink.h"
#include "text/QBPDFAttributedString.h"
#include <QBPDFKit/text/QBPDFTextBlob.h>
#include "text/QBPDFTextOperandParser.h"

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
        QBPDFMakeStreamWithID({}, merged, {0, quint64(merged.size())}, pageDocument(), 0, 0);
    setPotentialNewStream(mergedStream);
    return {mergedStream};
}

void QBPDFPage::parseContent()
{
    std::lock_guard parsing(m_parseLock);
    const auto previousNewStream = potentialNewStream();
    const auto document = pageDocument();
    const qbpdf::LogScope logScope(document ? document->diagnosticsSink() : nullptr, {.objectNumber = objectNumber()});
    const auto streams = contentStreamsForParsing();
    for (quint32 retryCount = 0; retryCount < 2; ++retryCount) {
        const auto structure = QBPDFStreamStructure::create();
        {
            std::lock_guard guard(m_pageLock);
            m_streamStructure = structure;
        }
        // The cost counts the content this parse reads, not every parse's since the page was made.
        setCacheCost(0);
        m_parseTreeBytes = 0;
        try {
            parseContentStreams(streams, structure, retryCount);
            return;
        } catch (const std::exception &exception) {
            QBPDFLog(u"Content of page %1 could not be parsed: %2"_s.arg(m_pageNumber).arg(QString::fromUtf8(exception.what())));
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
    QBPDFContentParser::parseContentStreams(sink, streams, structure, retryCount);
}

std::shared_ptr<QBPDFTextBlob> QBPDFPage::parseTextBlobs(const std::shared_ptr<QBPDFObjectStream> &stream,
                                                         QBPDFRange range, QByteArrayView data)
{
    const bool rewriting = hasRewritesDictionary();
    QBPDFTextOperandParser::ShownText shown;
    const auto fonts = [this](const QString &name) { return fontWithName(name); };
    if (!QBPDFTextOperandParser::readOperand(*m_gstate, fonts, range, data, rewriting, shown))
        return nullptr;
    const auto rewrite = rewriting && !shown.decoded.codes.isEmpty()
        ? QBPDFTextOperandParser::rewriteText(shown.decoded, shown.twoByte, data, range.end())
        : std::nullopt;
    // The last blob's baseline and the new blob's place in the list are read and set at once.
    std::lock_guard guard(m_pageLock);
    const auto blob =
        QBPDFTextOperandParser::textBlob(std::move(shown), *m_gstate, lastTextBlob(), stream, range, data);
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
    std::lock_guard guard(m_pageLock);
    m_pageImages.clear();
    m_pageTextBlobs.clear();
    m_gstate = std::make_shared<QBPDFGraphicsState>();
    m_gstateStack = {m_gstate};
}

void QBPDFPage::resetContent()
{
    std::lock_guard guard(m_pageLock);
    m_pageFonts.clear();
    m_pageBaselines.clear();
    m_pageAttributedString = std::make_shared<QBPDFAttributedString>();
    resetParseProducts();
    m_preparedForSelection = false;
    m_preparedForSearch = false;
    m_parsedFirstContentObject = false;
}

void QBPDFPage::useNewStream()
{
    std::lock_guard guard(m_pageLock);
    if (!m_potentialNewStream || m_usingNewContentStream || !m_pageDictionary)
        return;
    if (m_streamStructure && m_streamStructure->isUnusable()) {
        QBPDFLog(u"Content of page %1 was not read completely; its content streams are kept"_s.arg(m_pageNumber));
        return;
    }
    const auto document = pageDocument();
    if (!document)
        return;
    if (m_potentialNewStream->objectNumber() == 0) {
        m_potentialNewStream = QBPDFMakeStreamByDeflatingWithID(m_potentialNewStream->decodedData()->data(), document,
                                                                document->reserveObjectNumber(), 0);
    }
    document->setObject(m_potentialNewStream, m_potentialNewStream->objectNumber(), m_potentialNewStream->generation());
    m_ocrPDFData.clear();
    m_pageDictionary->setObject(u"Contents"_s, QBPDFMakeArray({QBPDFMakeReference(m_potentialNewStream)}));
    m_usingNewContentStream = true;
}

bool QBPDFPage::hasNewStream() const
{
    std::lock_guard guard(m_pageLock);
    return m_potentialNewStream != nullptr;
}

bool QBPDFPage::isUsingNewStream() const
{
    std::lock_guard guard(m_pageLock);
    return m_usingNewContentStream;
}

std::shared_ptr<QBPDFObjectStream> QBPDFPage::potentialNewStream() const
{
    std::lock_guard guard(m_pageLock);
    return m_potentialNewStream;
}

void QBPDFPage::setPotentialNewStream(const std::shared_ptr<QBPDFObjectStream> &stream)
{
    std::lock_guard guard(m_pageLock);
    m_potentialNewStream = stream;
}

std::shared_ptr<QBPDFStreamStructure> QBPDFPage::streamStructure()
{
    std::lock_guard parsing(m_parseLock);
    if (!hasStreamStructure())
        prepareForSearch();
    std::lock_guard guard(m_pageLock);
    return m_streamStructure;
}

bool QBPDFPage::hasStreamStructure() const
{
    std::lock_guard guard(m_pageLock);
    return m_streamStructure != nullptr;
}

void QBPDFPage::prepareContentModel()
{
    std::lock_guard parsing(m_parseLock);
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
            QBPDFLog(u"Font \"%1\" does not reference a valid font dictionary!"_s.arg(name));
            continue;
        }
        try {
            addFont(document ? document->fontForDictionary(font) : QBPDFFont::fontWithFontDictionary(font), name,
                    fontPrefix);
        } catch (const std::exception &exception) {
            QBPDFLog(u"Font \"%1\" is invalid and could not be created: %2"_s.arg(name, QString::fromUtf8(exception.what())));
        }
    }
}

void QBPDFPage::addFont(const std::shared_ptr<QBPDFFont> &font, const QString &name, const QString &prefix)
{
    std::lock_guard guard(m_pageLock);
    m_pageFonts.insert(prefix.isEmpty() ? name : prefix + u'.' + name, font);
}

std::shared_ptr<QBPDFFont> QBPDFPage::fontWithName(const QString &name) const
{
    std::lock_guard guard(m_pageLock);
    if (const auto exact = m_pageFonts.constFind(name); exact != m_pageFonts.cend())
        return exact.value();
    // A form's font, stored under its prefix.
    const QString suffix = u'.' + name;
    for (auto entry = m_pageFonts.cbegin(); entry != m_pageFonts.cend(); ++entry) {
        if (entry.key().endsWith(suffix))
            return entry.value();
    }
    return nullptr;
}

QMap<QString, std::shared_ptr<QBPDFFont>> QBPDFPage::pageFonts() const
{
    std::lock_guard guard(m_pageLock);
    return m_pageFonts;
}

QList<std::shared_ptr<QBPDFTextBlob>> QBPDFPage::pageTextBlobs() const
{
    std::lock_guard guard(m_pageLock);
    return m_pageTextBlobs;
}

void QBPDFPage::setPageTextBlobs(const QList<std::shared_ptr<QBPDFTextBlob>> &blobs)
{
    {
        std::lock_guard guard(m_pageLock);
        m_ocrPDFData.clear(); // drawn from the old blobs
        m_pageTextBlobs = blobs;
    }
    qbpdf::NotificationCenter::defaultCenter().post(u"textBlobs"_s, shared_from_this());
}

void QBPDFPage::addTextBlob(const std::shared_ptr<QBPDFTextBlob> &blob)
{
    std::lock_guard guard(m_pageLock);
    m_pageTextBlobs.append(blob);
}

std::shared_ptr<QBPDFTextBlob> QBPDFPage::lastTextBlob() const
{
    std::lock_guard guard(m_pageLock);
    return m_pageTextBlobs.isEmpty() ? nullptr : m_pageTextBlobs.last();
}

std::optional<QMap<quint64, QByteArray>> QBPDFPage::rewritesDictionary() const
{
    std::lock_guard guard(m_pageLock);
    return m_rewritesDictionary;
}

void QBPDFPage::setRewritesDictionary(const std::optional<QMap<quint64, QByteArray>> &rewrites)
{
    std::lock_guard guard(m_pageLock);
    m_rewritesDictionary = rewrites;
}

bool QBPDFPage::hasRewritesDictionary() const
{
    std::lock_guard guard(m_pageLock);
    return m_rewritesDictionary.has_value();
}

void QBPDFPage::setRewriteText(quint64 blobKey, const QByteArray &text)
{
    std::lock_guard guard(m_pageLock);
    if (m_rewritesDictionary)
        m_rewritesDictionary->insert(blobKey, text);
}

QList<std::shared_ptr<QBPDFImage>> QBPDFPage::pageImages() const
{
    std::lock_guard guard(m_pageLock);
    return m_pageImages;
}

void QBPDFPage::addImage(const std::shared_ptr<QBPDFImage> &image)
{
    std::lock_guard guard(m_pageLock);
    m_pageImages.append(image);
}

QList<std::shared_ptr<QBPDFBaseline>> QBPDFPage::pageBaselines() const
{
    std::lock_guard guard(m_pageLock);
    return m_pageBaselines;
}

void QBPDFPage::setPageBaselines(const QList<std::shared_ptr<QBPDFBaseline>> &baselines)
{
    {
        std::lock_guard guard(m_pageLock);
        m_pageBaselines = baselines;
    }
    qbpdf::NotificationCenter::defaultCenter().post(u"baselines"_s, shared_from_this());
}

QByteArray QBPDFPage::ocrPDFData() const
{
    std::lock_guard guard(m_pageLock);
    return m_ocrPDFData;
}

void QBPDFPage::setOcrPDFData(const QByteArray &data)
{
    std::lock_guard guard(m_pageLock);
    m_ocrPDFData = data;
}
