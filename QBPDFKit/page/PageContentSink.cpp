/*
 * Passes what the content parser meets on to the page being parsed. Graphics state calls go to the
 * page's own state and stack, while images, soft masks and forms are noted in its PageContent.
 * beginForm and endForm must come in pairs, as they keep a stack of font prefixes that fontKey
 * reads to tell a form's fonts from the page's. Flags such as JBIG2 use and transparency groups
 * are only raised here, not cleared.
 */
#include "page/PageContentSink.h"

#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include "page/PageHost.h"
#include "page/PageContent.h"
#include "page/PageFonts.h"
#include "page/QBPDFPagePrivate.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

// /Filter may be a single name or an array of names, whose elements may be references and are
// resolved first. An array of FlateDecode and JBIG2Decode gives true; a missing filter gives
// false.
bool usesJBIG2(const QBPDFObjectStream &image)
{
    const QBPDFObjectPtr filter = image.object(u"Filter"_s);
    if (const auto name = filter ? filter->asName() : nullptr)
        return name->stringValue() == u"JBIG2Decode"_s;
    const auto array = filter ? filter->asArray() : nullptr;
    if (!array)
        return false;
    const QBPDFArrayList filters = array->arrayValue();
    return std::any_of(filters.cbegin(), filters.cend(), [](const QBPDFObjectPtr &element) {
        return QBPDFStringValueOf(element ? element->resolvedObject() : nullptr) == u"JBIG2Decode"_s;
    });
}

bool isTransparencyGroup(const QBPDFObjectStream &form)
{
    const auto dictionary = form.dictionary();
    const QBPDFObjectPtr groupEntry = dictionary ? dictionary->object(u"Group"_s) : nullptr;
    const auto group = groupEntry ? groupEntry->asDictionary() : nullptr;
    return group && QBPDFStringValueOf(group->object(u"S"_s)) == u"Transparency"_s;
}

} // namespace

ContentSink::DisplaySpace PageContentSink::displaySpace()
{
    const QRectF media = m_page.mediaBox();
    // The crop box counts only where it lies on the media box. With media (0, 0, 600, 800) and
    // crop (50, 50, 700, 700), given as x, y, width and height, the visible part is (50, 50, 550,
    // 700). Boxes that do not meet give an empty rectangle at the origin.
    const QRectF visible = (m_page.hasCropBox() ? m_page.cropBox() : media).intersected(media);
    DisplaySpace space{visible.topLeft(), std::nullopt};
    // The rotation is worked out for a rectangle moved to the origin, (0, 0, 550, 700) in that
    // example, so it applies after the visible corner has been subtracted.
    if (m_page.hasRotationAngle())
        space.turn = QBPDFPage::rectTransformForRotation(m_page.rotationAngle(), QRectF(QPointF(), visible.size()));
    return space;
}

std::shared_ptr<qbpdf::IndirectObjectHolder> PageContentSink::objectHolder()
{
    const auto document = m_page.pageDocument();
    // Reads the operands of a page without a document.
    PageHost &host = PageHost::installed();
    return host.holder(document ? document : host.emptyDocument());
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

// Adds up over the streams of a parse: lengths of 100 and 50 raise the cost by 150. Neither this
// class nor PageContent::resetParseProducts sets it back to zero.
void PageContentSink::contentRead(quint64 length)
{
    m_page.setCacheCost(m_page.cacheCost() + length);
}

void PageContentSink::contentUndecodable()
{
    QBPDFPagePrivate::get(m_page).noteUndecodableContent();
}

// Replaces the figure of an earlier parse instead of adding to it.
void PageContentSink::parseTreeBuilt(quint64 bytes)
{
    QBPDFPagePrivate::get(m_page).content().parseTreeBytes = bytes;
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

// Outside forms the resource name is the key. Inside them only the innermost form's prefix counts,
// not the whole chain of forms.
QString PageContentSink::fontKey(const QString &resourceName) const
{
    return m_fontPrefixes.empty() ? resourceName : PageFonts::keyFor(resourceName, m_fontPrefixes.back());
}

std::shared_ptr<QBPDFTextBlob> PageContentSink::showText(const std::shared_ptr<QBPDFObjectStream> &stream,
                                                        Range range, QByteArrayView data)
{
    return m_page.parseTextBlobs(stream, range, data);
}

void PageContentSink::imageDrawn(const std::shared_ptr<QBPDFImage> &image)
{
    const auto xObject = image->xObject();
    // The flag is tested first, so filters are no longer looked at once one JBIG2 image is found.
    // An image without an XObject skips the test but is still added below.
    if (!m_page.hasJBIG2Streams() && xObject && usesJBIG2(*xObject))
        QBPDFPagePrivate::get(m_page).content().hasJBIG2Streams = true;
    QBPDFPagePrivate::get(m_page).content().addImage(image);
}

void PageContentSink::softMaskSet(const std::shared_ptr<QBPDFObjectStream> &group)
{
    // The matrix is taken now because later operators may change it, and the group is placed by
    // the one in force where the mask is set.
    QBPDFPagePrivate::get(m_page).content().addSoftMaskGroup({group, graphicsState().CTM()});
}

void PageContentSink::beginForm(const QString &name, const std::shared_ptr<QBPDFObjectStream> &form)
{
    QBPDFPagePrivate::get(m_page).content().addFormRead(form);
    const auto dictionary = form->dictionary();
    const QBPDFObjectPtr resources = dictionary ? dictionary->objectFromAncestorsForKey(u"Resources"_s) : nullptr;
    // The name given here must be the prefix pushed below, or fontKey would look for the form's
    // fonts under other keys than they were set up with.
    if (resources)
        m_page.setupFontInfo(resources, name);
    // A form without resources of its own names the page's.
    m_fontPrefixes.push_back(resources ? name : QString());
}

// Takes away the one entry beginForm pushed, empty or not. With Fm1, which has no resources, drawn
// inside Fm0, which has some, the stack holds Fm0 and an empty prefix, and ending Fm1 brings back
// Fm0.
void PageContentSink::endForm(const std::shared_ptr<QBPDFObjectStream> &form)
{
    if (!m_fontPrefixes.empty())
        m_fontPrefixes.pop_back();
    if (isTransparencyGroup(*form))
        m_page.setHasTransparencyGroup(true);
}

} // namespace qbpdf
