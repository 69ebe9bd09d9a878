#include "model/document/ScanReduction.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFProxyImageImprint.h"
#include "model/page/RZPDFPage.h"
#include "platform/QBLogging.h"

#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <array>

namespace ScanReduction {

namespace {

struct Row
{
    float widthAbove;
    int proportion;
    QSizeF target;
};

constexpr double a4Width = 595.2755737304688;
constexpr double a4Height = 841.8898315429688;

// Each threshold is half as wide again as its paper, except in the last row.
const std::array<Row, 8> rows{{
    {918, 77, {612, 792}},
    {892.913330078125f, 70, {a4Width, a4Height}},
    {918, 60, {612, 1008}},
    {918, 72, {612, a4Height}},
    {1188, 129, {792, 612}},
    {1262.834716796875f, 141, {a4Height, a4Width}},
    {1512, 164, {1008, 612}},
    {918, 137, {a4Height, 612}},
}};

// The object when it is a content image of one pixel per point of the page's media box.
std::shared_ptr<RZPDFProxyImageImprint> scanImage(const std::shared_ptr<RZPDFImprint> &object, QBPDFPage &pdfPage)
{
    auto proxy = std::dynamic_pointer_cast<RZPDFProxyImageImprint>(object);
    if (!proxy || proxy->kind() != ImprintKind::contentImage || !proxy->pdfImage())
        return nullptr;
    const QRectF media = pdfPage.mediaBox();
    const auto &image = *proxy->pdfImage();
    if (qint64(image.pixelWidth()) != qint64(media.width()) || qint64(image.pixelHeight()) != qint64(media.height()))
        return nullptr;
    return proxy;
}

} // namespace

std::optional<QSizeF> targetSizeForScan(QSizeF bounds)
{
    if (!(bounds.height() > 0))
        return std::nullopt;
    const int proportion = int(float(bounds.width() / bounds.height()) * 100.0f);
    for (const Row &row : rows) {
        if (bounds.width() > row.widthAbove && proportion == row.proportion)
            return row.target;
    }
    return std::nullopt;
}

bool reduceScanIfNeeded(RZPDFDocument &document, QSizeF target)
{
    const auto pages = document.pages();
    QList<qsizetype> scans;
    for (qsizetype index = 0; index < pages.size(); ++index) {
        RZPDFPage &page = *pages.at(index);
        const auto pdfPage = page.pdfPage();
        if (!pdfPage)
            return false;
        // Recognised text means the pages were worked on: the reduction leaves them all as they are.
        if (pdfPage->showsText())
            return false;
        pdfPage->processAnnotations();
        page.processEmbeddedImages();
        const auto imprints = page.imprints();
        if (imprints->size() != 1)
            return false;
        if (const auto scan = scanImage(imprints->first(), *pdfPage)) {
            QBLogging::write(QStringLiteral("Reducing 72dpi image page: %1, (%2,%3)")
                                 .arg(index)
                                 .arg(qint64(scan->pdfImage()->pixelWidth()))
                                 .arg(qint64(scan->pdfImage()->pixelHeight())));
            scans.append(index);
        }
    }
    for (const qsizetype index : scans) {
        RZPDFPage &page = *pages.at(index);
        const auto pdfPage = page.pdfPage();
        const QRectF media = pdfPage->mediaBox();
        const double sx = target.width() / media.width();
        const double sy = target.height() / media.height();
        // The content is scaled onto the new box, from its lower-left corner.
        pdfPage->addPageRotation(QTransform(sx, 0, 0, sy, -media.x() * sx, -media.y() * sy));
        pdfPage->setMediaBox(QRectF(QPointF(0, 0), target));
        pdfPage->setCropBox(QRectF(QPointF(0, 0), target));
        pdfPage->resetContent();
        page.clearPageCache();
    }
    if (scans.isEmpty())
        return false;
    document.setPages(pages, std::nullopt);
    document.somePagesChanged();
    return true;
}

bool diminishLargeScan(RZPDFDocument &document)
{
    // Text on the first page settles it before every page's size is read: opening stays lazy
    // for all but scans.
    if (document.pageCount() == 0)
        return false;
    const auto first = document.pageAtIndex(0)->pdfPage();
    if (!first || first->showsText())
        return false;
    const auto pages = document.pages();
    // The document's bounds (its pages' united at the origin), taken here so that the
    // document's own cached bounds are first computed after any reduction.
    QSizeF bounds;
    for (const auto &page : pages)
        bounds = bounds.expandedTo(page->bounds().size());
    const auto target = targetSizeForScan(bounds);
    return target && reduceScanIfNeeded(document, *target);
}

} // namespace ScanReduction
