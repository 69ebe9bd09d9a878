/*
 * Keeps the layout zones, rotation and skew found for one page and turns a selection inside a
 * table zone into tab-separated text. Image requests go out through the wrapper; their replies are
 * parsed on its thread and then queued to the main thread by onMainThread, where the state is
 * written. The callbacks hold only weak references, so a reply that comes after the object has
 * gone is dropped. Table text is built from the zones already stored, by matching their cells with
 * the page's baselines, so zones must be there before text is asked for.
 */
#include "services/ocr/RZPDFPageOCR.h"

#include "model/page/RZPDFPage.h"

#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/text/QBPDFBaseline.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// The middle band of a line: 4 units in from either end and height / 2.1 in from top and
// bottom; empty for a line narrower than 8 units.
QRectF middleBand(const QRectF &bounds)
{
    const double inset = bounds.height() / 2.1;
    return QRectF(bounds.x() + 4, bounds.y() + inset, bounds.width() - 8, bounds.height() - 2 * inset);
}

bool meets(const QRectF &a, const QRectF &b)
{
    return a.width() > 0 && a.height() > 0 && b.width() > 0 && b.height() > 0 && a.intersects(b);
}

// Strips the given characters from both ends and leaves those in the middle. Text made up of them
// entirely comes out empty, as neither index passes the other.
QString trimmed(QString text, const QString &characters)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && characters.contains(text.at(first)))
        ++first;
    while (last > first && characters.contains(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

// The text of the lines whose middle band meets the cell, each line's characters inside it.
QString cellText(const QRectF &cell, const QString &text, const QList<std::shared_ptr<QBPDFBaseline>> &lines)
{
    QString result;
    for (const auto &line : lines) {
        if (!meets(middleBand(line->bounds()), cell))
            continue;
        // The range counts characters of the page string, so it is checked against that string's
        // length before it is cut out.
        const qbpdf::Range range = line->charRangeWithinRect(cell);
        if (range.location == QBPDFTextBlob::notFound || range.location < 0 || range.end() > text.size())
            continue;
        // Line breaks are cut off and a space put after each piece: "Net\r\n" and "total\r\n"
        // become "Net total ", whose last space goes in the final trim.
        result += trimmed(text.mid(range.location, range.length), u"\r\n"_s) + u' ';
    }
    return trimmed(result, u" \t"_s);
}

QColor zoneColor(OCRZoneType type)
{
    switch (type) {
    case OCRZoneType::flow:
        return Qt::yellow;
    case OCRZoneType::graphic:
        return Qt::red;
    case OCRZoneType::table:
        return Qt::green;
    default:
        return Qt::gray;
    }
}

} // namespace

// The constructor is private, so std::make_shared cannot reach it. Creation has to end in a
// shared_ptr because weak_from_this gives an empty pointer otherwise, and the replies would be
// dropped.
std::shared_ptr<RZPDFPageOCR> RZPDFPageOCR::forPage(const std::shared_ptr<RZPDFPage> &page, RZPDFTavrelWrapper wrapper)
{
    return std::shared_ptr<RZPDFPageOCR>(new RZPDFPageOCR(page, std::move(wrapper)));
}

RZPDFPageOCR::RZPDFPageOCR(const std::shared_ptr<RZPDFPage> &page, RZPDFTavrelWrapper wrapper)
    : m_page(page), m_wrapper(std::move(wrapper))
{
}

// The step is queued even when the caller is already on the main thread, so it runs after the
// current event. The locked pointer keeps the object alive while the step runs.
void RZPDFPageOCR::onMainThread(std::function<void(RZPDFPageOCR &)> step)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak = weak_from_this(), step = std::move(step)] {
            if (const auto self = weak.lock())
                step(*self);
        },
        Qt::QueuedConnection);
}

void RZPDFPageOCR::processZones(const QImage &pageImage)
{
    if (pageImage.isNull())
        return;
    const quint64 request = ++m_zoneRequests;
    m_wrapper.processZonesForImage(pageImage, [weak = weak_from_this(), request](const QVariantList &reply) {
        const QList<OCRZone> zones = OCRZone::zonesFromReply(reply);
        if (const auto self = weak.lock()) {
            self->onMainThread([zones, request](RZPDFPageOCR &ocr) {
                // The number is compared with the last one applied, not the last one sent. If
                // reply 2 is applied first, reply 1 is dropped; if request 2 gets no reply, reply
                // 1 still counts.
                if (request < ocr.m_appliedZoneRequest || !ocr.page())
                    return;
                ocr.m_appliedZoneRequest = request;
                ocr.m_ocrZones = zones;
                if (ocr.m_zonesChanged)
                    ocr.m_zonesChanged();
            });
        }
    });
}

QList<OCRZone> RZPDFPageOCR::tableZones() const
{
    QList<OCRZone> tables;
    for (const OCRZone &zone : m_ocrZones) {
        if (zone.type == OCRZoneType::table)
            tables.append(zone);
    }
    return tables;
}

bool RZPDFPageOCR::containsTableZones() const
{
    return std::any_of(m_ocrZones.begin(), m_ocrZones.end(), [](const OCRZone &zone) { return zone.type == OCRZoneType::table; });
}

std::optional<OCRZone> RZPDFPageOCR::tableZone(const QRectF &rect) const
{
    for (const OCRZone &zone : m_ocrZones) {
        if (zone.type == OCRZoneType::table && zone.rect.contains(rect))
            return zone;
    }
    return std::nullopt;
}

std::optional<QString> RZPDFPageOCR::tableText(const QRectF &rect) const
{
    const std::optional<OCRZone> zone = tableZone(rect);
    const auto owner = page();
    const auto pdfPage = owner ? owner->pdfPage() : nullptr;
    if (!zone || !pdfPage)
        return std::nullopt;
    pdfPage->prepareForSelection();
    const QString text = pdfPage->pageString();
    const QList<std::shared_ptr<QBPDFBaseline>> lines = pdfPage->baselines();
    // cellText dereferences the baselines unchecked, so a null one among them ends the whole call
    // here.
    if (text.isEmpty() || lines.isEmpty() || lines.contains(nullptr))
        return std::nullopt;
    // Begins with one empty row so that rows.last() is valid for the first cell; the infinite
    // `previous` keeps that cell from opening another.
    QList<QStringList> rows{{}};
    double previous = std::numeric_limits<double>::infinity();
    for (const QRectF &cell : zone->tableCells) {
        // Cells outside the selection are passed over without changing `previous`. The row test
        // relies on the zone listing its cells row by row: y values 700, 700, 680 give a row of
        // two cells and a row of one.
        if (!meets(cell, rect))
            continue;
        // A cell lower on the page than the last one starts a new row.
        if (std::isfinite(previous) && previous > cell.y())
            rows.append(QStringList());
        rows.last().append(cellText(cell, text, lines));
        previous = cell.y();
    }
    qsizetype columns = 0;
    for (const QStringList &row : rows)
        columns = std::max(columns, row.size());
    QString output;
    // With 3 columns, a row of 2 cells has one joining tab and gets one more, the same two tabs as
    // a full row.
    for (const QStringList &row : rows)
        output += row.join(u'\t') + QString(columns - row.size(), u'\t') + u"\r\n"_s;
    return output;
}

bool RZPDFPageOCR::copyTableText(const QRectF &rect) const
{
    const std::optional<QString> text = tableText(rect);
    if (!text)
        return false;
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    auto *mime = new QMimeData;
    mime->setText(*text);
    mime->setData(u"text/tab-separated-values"_s, text->toUtf8());
    QGuiApplication::clipboard()->setMimeData(mime);
    return true;
}

void RZPDFPageOCR::detectRotationAndSkew(const QImage &pageImage, std::function<void(std::shared_ptr<RZPDFPage>)> completion)
{
    if (pageImage.isNull())
        return;
    // The completion is not called when the service gives no usable answer or this object has
    // gone, so a caller cannot wait on it alone. The page it gets may be null, as only a weak
    // reference is held.
    m_wrapper.detectRotationAndSkewForImage(pageImage, [weak = weak_from_this(), completion](const QVariantMap &reply) {
        const OCRRotationAndSkew detected = OCRRotationAndSkew::fromReply(reply);
        if (const auto self = weak.lock()) {
            self->onMainThread([detected, completion](RZPDFPageOCR &ocr) {
                ocr.m_skew = detected.skew;
                ocr.m_rotation = detected.rotation;
                if (completion)
                    completion(ocr.page());
            });
        }
    });
}

void RZPDFPageOCR::overlayProcessZones(QPainter &painter) const
{
    painter.save();
    for (const OCRZone &zone : m_ocrZones) {
        QColor color = zoneColor(zone.type);
        QColor fill = color;
        fill.setAlphaF(0.3f);
        painter.fillRect(zone.rect, fill);
        painter.setPen(QPen(color, 1));
        painter.drawRect(zone.rect);
        if (zone.type != OCRZoneType::table)
            continue;
        QColor purple(128, 0, 128);
        purple.setAlphaF(0.1f);
        painter.setPen(QPen(purple, 1));
        for (const QRectF &cell : zone.tableCells)
            painter.drawRect(cell);
    }
    painter.restore();
}
