/*
 * Reaches a page's resource dictionaries and images, and turns font names into display names.
 * Resource walks and image compression run in a PageResources built around the page for each call,
 * and dropping an undrawn image goes to an UndrawnImageDrop in the same way. The font name helper
 * works on its argument alone, while the text bounds helper also needs the page to have a stream
 * structure.
 */
#include <QBPDFKit/page/QBPDFPage.h>

#include <QBPDFKit/graphics/NodeRef.h>
#include "page/PageResources.h"
#include "page/UndrawnImageDrop.h"

#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>


void QBPDFPage::performForResource(const std::shared_ptr<QBPDFObjectDictionary> &resources,
                                   const std::function<void(const std::shared_ptr<QBPDFObjectDictionary> &)> &block)
{
    qbpdf::PageResources(*this).performForResource(resources, block);
}

void QBPDFPage::performForAllResource(const std::function<void(const std::shared_ptr<QBPDFObjectDictionary> &)> &block)
{
    qbpdf::PageResources(*this).performForAllResource(block);
}

QList<std::shared_ptr<QBPDFObjectDictionary>> QBPDFPage::allResources()
{
    QList<std::shared_ptr<QBPDFObjectDictionary>> list;
    // A dictionary handed to the block twice is listed twice, as nothing here removes duplicates.
    performForAllResource([&list](const std::shared_ptr<QBPDFObjectDictionary> &resources) { list.append(resources); });
    return list;
}

QList<std::shared_ptr<QBPDFObjectDictionary>> QBPDFPage::allResource(const std::shared_ptr<QBPDFObjectDictionary> &resources)
{
    return qbpdf::PageResources(*this).allResource(resources);
}

QList<std::shared_ptr<QBPDFObjectStream>> QBPDFPage::imageXObjects()
{
    return qbpdf::PageResources(*this).imageXObjects();
}

void QBPDFPage::compressImageXObject(const std::shared_ptr<QBPDFObjectStream> &stream)
{
    qbpdf::PageResources(*this).compressImageXObject(stream);
}

void QBPDFPage::compressImageXObjects()
{
    const qbpdf::PageResources resources(*this);
    for (const auto &stream : resources.imageXObjects()) {
        // Images whose data cannot be decoded are skipped and the loop goes on with the next one.
        if (stream->canDecodeData())
            resources.compressImageXObject(stream);
    }
}

bool QBPDFPage::dropUndrawnImage(const std::shared_ptr<QBPDFObjectStream> &image)
{
    return qbpdf::UndrawnImageDrop(*this).drop(image);
}

QString QBPDFPage::fontDisplayName(const QString &name)
{
    // "ABCDEF+TimesNewRoman-Bold" becomes "Times New Roman". Empty pieces are skipped, so "+Arial"
    // counts as one piece and comes back unchanged, plus sign included.
    const QStringList pieces = name.split(u'+', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return name;
    const QStringList parts = pieces.at(1).split(u'-', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return pieces.at(1);
    const QString family = parts.first();
    QString display;
    for (qsizetype index = 0; index < family.size(); ++index) {
        // A character outside the basic plane is two code units: tested and copied whole.
        const bool pair = family.at(index).isHighSurrogate() && index + 1 < family.size()
            && family.at(index + 1).isLowSurrogate();
        const char32_t character = pair ? QChar::surrogateToUcs4(family.at(index), family.at(index + 1))
                                        : char32_t(family.at(index).unicode());
        // Each capital but the first character gets a space, so a run of capitals is spread out:
        // "PTSans" gives "P T Sans".
        if (!display.isEmpty() && QChar::isUpper(character))
            display += u' ';
        display += family.mid(index, pair ? 2 : 1);
        // Steps over the low surrogate, which was copied with its high one.
        index += pair ? 1 : 0;
    }
    return display;
}

QList<QRectF> QBPDFPage::allBounds(const std::shared_ptr<QBPDFTextBlob> &blob)
{
    const auto handle = blob ? blob->nodeRef() : nullptr;
    const auto node = handle ? handle->node() : nullptr;
    if (!node || !streamStructure())
        return {};
    return QBPDFStreamStructure::allBounds(node);
}
