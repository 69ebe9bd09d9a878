#include "page/PageContentSink.h"

#include "document/QBPDFDocument.h"
#include "images/QBPDFImage.h"
#include "objects/QBPDFObjectDictionary.h"
#include "objects/QBPDFObjectStream.h"
#include "page/QBPDFGraphicsState.h"
#include "page/QBPDFPage.h"
#include "parser/QBPDFUtilities.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

QBPDFObjectPtr resolved(const QBPDFObjectPtr &value)
{
    return value ? value->resolvedObject() : nullptr;
}

bool usesJBIG2(const QBPDFObjectStream &image)
{
    const QBPDFObjectPtr filter = resolved(image.object(u"Filter"_s));
    if (!filter)
        return false;
    if (filter->objectType() == QBPDFObjectTypeName)
        return filter->stringValue() == u"JBIG2Decode"_s;
    if (filter->objectType() != QBPDFObjectTypeArray)
        return false;
    const QBPDFArrayList filters = filter->arrayValue();
    return std::any_of(filters.cbegin(), filters.cend(), [](const QBPDFObjectPtr &element) {
        return QBPDFStringValueOf(resolved(element)) == u"JBIG2Decode"_s;
    });
}

bool isTransparencyGroup(const QBPDFObjectStream &form)
{
    const auto dictionary = form.dictionary();
    const QBPDFObjectPtr group = resolved(dictionary ? dictionary->object(u"Group"_s) : nullptr);
    if (!group || group->objectType() != QBPDFObjectTypeDictionary)
        return false;
    const auto groupDictionary = std::static_pointer_cast<QBPDFObjectDictionary>(group);
    return QBPDFStringValueOf(resolved(groupDictionary->object(u"S"_s))) == u"Transparency"_s;
}

} // namespace

ContentSink::DisplaySpace PageContentSink::displaySpace()
{
    const QRectF media = m_page.mediaBox();
    const QRectF visible = (m_page.hasCropBox() ? m_page.cropBox() : media).intersected(media);
    DisplaySpace space{visible.topLeft(), std::nullopt};
    if (m_page.hasRotationAngle())
        space.turn = QBPDFPage::rectTransformForRotation(m_page.rotationAngle(), QRectF(QPointF(), visible.size()));
    return space;
}

std::shared_ptr<QBPDFDocument> PageContentSink::document()
{
    const auto document = m_page.pageDocument();
    return document ? document : QBPDFDocument::create(); // reads operands of a page without a document
}

QBPDFObjectPtr PageContentSink::inheritedResources()
{
    const auto pageDictionary = m_page.pageDictionary();
    return pageDictionary ? pageDictionary->objectFromAncestorsForKey(u"Resources"_s) : nullptr;
}

quint32 PageContentSink::pageNumber() const
{
    return m_page.pageNumber();
}

void PageContentSink::contentRead(quint64 length)
{
    m_page.setCacheCost(m_page.cacheCost() + length);
}

QBPDFGraphicsState &PageContentSink::graphicsState()
{
    return *m_page.gstate();
}

void PageContentSink::saveGraphicsState()
{
    m_page.pushGraphicsStateOnStack();
}

void PageContentSink::restoreGraphicsState()
{
    m_page.popGraphicsStateFromStack();
}

void PageContentSink::fontSelected(const QString &name, const QBPDFObjectPtr &font)
{
    m_page.setupFontInfoWithDictionary(QBPDFMakeDictionary({{name, font}}), QString());
}

std::shared_ptr<QBPDFTextBlob> PageContentSink::showText(const std::shared_ptr<QBPDFObjectStream> &stream,
                                                        QBPDFRange range, QByteArrayView data)
{
    return m_page.parseTextBlobs(stream, range, data);
}

void PageContentSink::imageDrawn(const std::shared_ptr<QBPDFImage> &image)
{
    const auto xObject = image->xObject();
    if (!m_page.hasJBIG2Streams() && xObject && usesJBIG2(*xObject))
        m_page.setHasJBIG2Streams(true);
    m_page.addImage(image);
}

void PageContentSink::beginForm(const QString &name, const std::shared_ptr<QBPDFObjectStream> &form)
{
    const auto dictionary = form->dictionary();
    if (const QBPDFObjectPtr resources = dictionary ? dictionary->objectFromAncestorsForKey(u"Resources"_s) : nullptr)
        m_page.setupFontInfo(resources, name);
}

void PageContentSink::endForm(const std::shared_ptr<QBPDFObjectStream> &form)
{
    if (isTransparencyGroup(*form))
        m_page.setHasTransparencyGroup(true);
}

} // namespace qbpdf
