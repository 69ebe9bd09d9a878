/*
 * Loads objects from a one-page PDF and works out where they land on a page, changing the geometry
 * of the passed objects in place. Fitting and grid snapping each run in two stages: a pure
 * calculation on sizes or boxes gives a scale or offset, then one shared transform is applied to
 * the whole group, so its inner spacing survives. Twin handling instead moves a single object and
 * tests it against the page's list after every step. No state is kept between calls.
 */
#include "model/commands/ObjectPlacement.h"

#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

#include <QCoreApplication>
#include <QFile>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace ObjectPlacement {

namespace {

constexpr double kTwinStep = 8;
// Far beyond any page: a twin search never runs away.
constexpr int kMaxTwinSteps = 100000;

// A picture laid over an image of the page content has to count as its twin, so both kinds map to
// one.
ImprintKind twinClass(const RZPDFImprint &item)
{
    return item.kind() == ImprintKind::contentImage ? ImprintKind::picture : item.kind();
}

// An annotation of an item's file is written into another document, where references would
// name objects of the item's file: its appearance goes along as a copy of its own.
void carryAppearance(const RZPDFImprint &item)
{
    const auto annotation = std::dynamic_pointer_cast<QBPDFAnnotation>(item.pdfImprint());
    const auto dictionary = annotation ? annotation->annotDict() : nullptr;
    const QBPDFObjectPtr appearance = dictionary ? dictionary->object(QStringLiteral("AP")) : nullptr;
    if (!appearance)
        return;
    QSet<quint32> copied;
    dictionary->setObject(QStringLiteral("AP"), QBPDFAnnotation::copyResourcesFor(appearance, nullptr, copied));
}

// Decides only which way twinStep moves an object.
bool isTextObject(const RZPDFImprint &item)
{
    switch (item.kind()) {
    case ImprintKind::textBox:
    case ImprintKind::freeText:
    case ImprintKind::callout:
    case ImprintKind::textField:
        return true;
    default:
        return false;
    }
}

// Boxes that went through transforms seldom match to the last digit. The tolerance stays far below
// the twin step, so one step is enough to leave a twin.
bool nearlyEqual(double a, double b)
{
    return std::abs(a - b) < 0.01;
}

// Room of 101.7 becomes 101, then 50 by integer division. A tiny negative remainder from rounding
// the scale becomes 0.
qint64 halfOfWhole(double room)
{
    return qint64(room) / 2;
}

QString message(const char *text)
{
    return QCoreApplication::translate("ObjectPlacement", text);
}

} // namespace

// A 1200 x 400 item on a 600 x 800 page has ratios 0.5 and 2, so it is scaled by 0.5 to 600 x 200
// and offset by (0, 300).
Fit fitting(QSizeF size, const QRectF &page)
{
    Fit fit;
    // A flat item, such as a level line without height, would divide by zero; it keeps scale 1 and
    // is only centred.
    if (size.width() > 0 && size.height() > 0) {
        const float across = float(page.width()) / float(size.width());
        const float down = float(page.height()) / float(size.height());
        if (across < 1 || down < 1)
            fit.scale = std::min(across, down);
    }
    fit.offset = QPointF(double(halfOfWhole(page.width() - size.width() * fit.scale)),
                         double(halfOfWhole(page.height() - size.height() * fit.scale)));
    return fit;
}

void applyFit(const Items &items, const Fit &fit)
{
    // The left factor acts first, so the offset is in page units and is not scaled itself.
    const QTransform transform = QTransform::fromScale(fit.scale, fit.scale)
        * QTransform::fromTranslate(fit.offset.x(), fit.offset.y());
    for (const auto &item : items) {
        item->geometry().normalizeRectangle();
        item->geometry().transform(transform);
        item->geometry().fixTransform();
    }
}

QRectF unitedBounds(const Items &items)
{
    QRectF united;
    for (const auto &item : items)
        united = united.united(item->geometry().drawnBounds());
    return united;
}

std::optional<QPointF> gridSnapOffset(const QList<QRectF> &bounds, const std::function<QPointF(QPointF)> &snap)
{
    double highest = 0;
    std::optional<QPointF> offset;
    // Walking from the end with a strict comparison lets the later of two equal tops win. With a
    // grid of 10, tops 50 and 97 give 97 to 100, an offset of 3, and 50 is skipped.
    for (auto it = bounds.crbegin(); it != bounds.crend(); ++it) {
        const double top = it->y() + it->height();
        if (top <= highest)
            continue;
        const QPointF corner(it->x(), top);
        const QPointF snapped = snap(corner);
        offset = snapped - corner;
        // Later objects compete with the snapped height, as the grid would place this one.
        highest = snapped.y();
    }
    return offset;
}

void snapTopmostToGrid(const Items &items, const std::function<QPointF(QPointF)> &snap)
{
    QList<QRectF> bounds;
    for (const auto &item : items)
        bounds.append(item->geometry().drawnBounds());
    const auto offset = gridSnapOffset(bounds, snap);
    if (!offset)
        return;
    for (const auto &item : items) {
        item->geometry().transform(QTransform::fromTranslate(offset->x(), offset->y()));
        item->geometry().fixTransform();
    }
}

QPointF twinStep(const RZPDFImprint &item)
{
    if (!isTextObject(item))
        return {kTwinStep, -kTwinStep};
    return {0, -std::max(double(item.geometry().boundsWithRotation().rect.height()), kTwinStep)};
}

bool isTwin(const RZPDFImprint &a, const RZPDFImprint &b)
{
    if (twinClass(a) != twinClass(b))
        return false;
    const auto ra = a.geometry().boundsWithRotation();
    const auto rb = b.geometry().boundsWithRotation();
    return nearlyEqual(ra.angle, rb.angle) && nearlyEqual(ra.rect.x(), rb.rect.x())
        && nearlyEqual(ra.rect.y(), rb.rect.y()) && nearlyEqual(ra.rect.width(), rb.rect.width())
        && nearlyEqual(ra.rect.height(), rb.rect.height());
}

// Every step searches the whole list again, since the next spot may be taken too: with twins at
// (100, 100) and (108, 92), a picture ends at (116, 84). `item` may itself be in `onPage`; it is
// skipped by address.
void moveOffTwins(RZPDFImprint &item, const Items &onPage)
{
    const QPointF step = twinStep(item);
    const auto hasTwin = [&] {
        return std::any_of(onPage.cbegin(), onPage.cend(),
                           [&item](const auto &other) { return other.get() != &item && isTwin(*other, item); });
    };
    // Exact steps: rounding to whole points would part a twin from the object it copies.
    for (int steps = 0; steps < kMaxTwinSteps && hasTwin(); ++steps)
        item.geometry().transform(QTransform::fromTranslate(step.x(), step.y()));
}

// `error` must not be null: it is written on each failure and left untouched on success.
std::optional<Items> itemsOfOnePagePDF(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = message("The item could not be found.");
        return std::nullopt;
    }
    const auto document = RZPDFDocument::create();
    const OpenResult opened = OpenPipeline(document).readFromData(file.readAll(), DocumentType::pdf);
    if (!opened.opened || document->pageCount() < 1) {
        *error = opened.needsPassword ? message("The item is protected by a password.")
                                      : message("The item could not be read.");
        return std::nullopt;
    }
    const auto page = document->pageAtIndex(0);
    Items items;
    for (const auto &item : *page->imprints()) {
        if (item->kind() == ImprintKind::contentImage)
            continue;
        carryAppearance(*item);
        items.append(item);
    }
    // Also reached when the page holds nothing but content images, as those were skipped above.
    if (items.isEmpty()) {
        *error = message("The item holds nothing to place.");
        return std::nullopt;
    }
    // The objects leave with their page's document, which the page they go to keeps.
    return items;
}

} // namespace ObjectPlacement
