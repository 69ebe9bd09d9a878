/*
 * Collects the pen strokes of a signature pad, or one picture held as PDF bytes, and turns
 * whichever is present into a one-page PDF. The two exclude each other: a new point drops the
 * picture, and setting a picture drops the strokes. Files and page objects take one path: they are
 * fitted to the pad, written out as PDF, and read back by setPictureData, which finds the page
 * size before setPicture stores both. Changes of the signature flag go through setHasSignature, so
 * its signal fires only when the value really flips.
 */
#include "model/signature/InkModel.h"

#include "model/commands/ObjectPlacement.h"
#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZOnePagePDF.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/library/LibraryItemFile.h"
#include "model/style/StrokeRuns.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QDebug>
#include <QPainter>
#include <QPen>

using namespace Qt::StringLiterals;

namespace {

// Pictures larger than this on a side are refused rather than decoded.
constexpr double kLargestPictureSide = 30000;
// The limit is inclusive: a PDF of exactly this many bytes is still opened.
constexpr qsizetype kLargestPictureBytes = 10 * 1024 * 1024;
constexpr double kDefaultWidth = 3;
constexpr double kLargestWidth = 100;

QRectF squareAround(QPointF center, double side)
{
    return {center.x() - side / 2, center.y() - side / 2, side, side};
}

} // namespace

InkModel::InkModel(QSizeF padSize, QObject *parent)
    : QObject(parent)
    , m_padSize(padSize)
{
}

// The distance is measured from the last point kept, not the last one reported, so slow movement
// adds up: after a point at x = 0, points at 1 and 2 are skipped (4 is not above 4), and one at 3
// is added.
QRectF InkModel::addPoint(Phase phase, QPointF point)
{
    QRectF dirty;
    if (phase == Phase::begin) {
        Stroke stroke;
        // This leaves the path with exactly one element, which is how isDot recognises a stroke
        // without a line.
        stroke.path.moveTo(point);
        // Width and colour are copied into the stroke, so later changes of the settings leave the
        // ink already written as it is.
        stroke.width = m_strokeWidth;
        stroke.color = m_color.value_or(QColor(Qt::transparent));
        m_strokes.append(stroke);
    } else if (!m_strokes.isEmpty()) {
        Stroke &stroke = m_strokes.last();
        const QPointF current = stroke.path.currentPosition();
        const float dx = float(point.x() - current.x());
        const float dy = float(point.y() - current.y());
        // Points within 2 of the last one add nothing: they only make the path heavier.
        if (point != current && dx * dx + dy * dy > 4.0f) {
            stroke.path.lineTo(point);
            // The square reaches half the width plus 1 to each side: for width 3 the side is 5.
            // Uniting the squares at both ends covers the segment between them.
            const double side = 2 * (stroke.width / 2 + 1);
            dirty = squareAround(current, side).united(squareAround(point, side));
        } else if (phase == Phase::end && stroke.path.elementCount() == 1) {
            // A stroke that ends without a line becomes visible only here, as a dot; its beginning
            // reported no area.
            dirty = squareAround(current, stroke.width);
        }
    }
    if (hasPicture()) {
        m_picture.clear();
        m_pictureSize = {};
        // Removing the picture can change any part of the pad, so the whole pad replaces the small
        // area worked out above.
        dirty = QRectF(QPointF(), m_padSize);
    }
    setHasSignature(true);
    return dirty;
}

void InkModel::clear()
{
    m_strokes.clear();
    m_picture.clear();
    m_pictureSize = {};
    setHasSignature(false);
}

void InkModel::setPicture(const QByteArray &pdf, QSizeF size)
{
    m_strokes.clear();
    m_picture = pdf;
    // The size given is ignored for empty data, so that no size remains without a picture.
    m_pictureSize = pdf.isEmpty() ? QSizeF() : size;
    setHasSignature(!pdf.isEmpty());
}

bool InkModel::addDataFromFiles(const QStringList &paths)
{
    if (paths.size() != 1)
        return false;
    QString error;
    const auto rep = RZImageRep::fromFile(paths.first(), &error);
    if (!rep) {
        qInfo().noquote() << "The signature pad refused" << paths.first() << ":" << error;
        return false;
    }
    // A side of exactly 30000 still passes; either side above it is enough to refuse.
    if (rep->size().width() > kLargestPictureSide || rep->size().height() > kLargestPictureSide)
        return false;
    const auto imprint = RZPDFImprint::imprintWithImageRep(rep, nullptr);
    imprint->setBeingInitialized(true);
    imprint->geometry().sizeToFit(QRectF(QPointF(), m_padSize));
    imprint->doneInitialization();
    const auto pdf = LibraryItemFile::pdfData({imprint}, &error);
    return pdf && setPictureData(*pdf);
}

// The fitting works on the given objects themselves, so a caller that needs their old geometry
// must pass copies.
bool InkModel::addItems(const QList<std::shared_ptr<RZPDFImprint>> &items)
{
    if (items.isEmpty())
        return false;
    // Rectangles are normalized first because the united bounds taken next decide the scale for
    // all the items together.
    for (const auto &item : items)
        item->geometry().normalizeRectangle();
    ObjectPlacement::applyFit(items, ObjectPlacement::fitting(ObjectPlacement::unitedBounds(items).size(),
                                                              QRectF(QPointF(), m_padSize)));
    QString error;
    const auto pdf = LibraryItemFile::pdfData(items, &error);
    if (!pdf)
        qInfo().noquote() << "The signature pad refused the objects:" << error;
    return pdf && setPictureData(*pdf);
}

bool InkModel::setPictureData(const QByteArray &pdf)
{
    // The byte count is tested before parsing. Each later step passes a null on, so too much data,
    // an unreadable document, no pages and a page without area all end in the one empty-size
    // branch below.
    const auto document = pdf.size() <= kLargestPictureBytes ? QBPDFDocument::initWithData(pdf) : nullptr;
    const auto page = document && document->pageCount() > 0 ? document->pageAtIndex(0) : nullptr;
    const QSizeF size = page ? page->mediaBox().size() : QSizeF();
    if (size.isEmpty()) {
        qWarning().noquote() << "The signature pad cannot show a picture of" << pdf.size() << "bytes; it opens empty";
        clear();
        return false;
    }
    setPicture(pdf, size);
    return true;
}

// A path holds one element after moveTo and at least two after the first lineTo.
bool InkModel::isDot(const Stroke &stroke) const
{
    return stroke.path.elementCount() == 1;
}

// A picture's box starts at the origin with the picture's own size. A line is grown by half its
// width plus 1: for width 3, a line from (10, 10) to (30, 10) gives a box at (7.5, 7.5) sized 25
// by 5. A dot takes just its width, with no margin.
QRectF InkModel::signatureBox() const
{
    if (hasPicture())
        return QRectF(QPointF(), m_pictureSize);
    QRectF box;
    for (const Stroke &stroke : m_strokes) {
        if (stroke.path.elementCount() == 0)
            continue;
        const double grow = stroke.width / 2 + 1;
        const QRectF part = isDot(stroke) ? squareAround(stroke.path.currentPosition(), stroke.width)
                                          : stroke.path.boundingRect().adjusted(-grow, -grow, grow, grow);
        box = box.isNull() ? part : box.united(part);
    }
    return box;
}

void InkModel::drawStrokes(QPainter &painter, const QRectF &area) const
{
    const QRectF pad(QPointF(), m_padSize);
    for (const Stroke &stroke : m_strokes) {
        // A path without a segment has nothing to stroke, so a dot is painted as a filled circle
        // of the stroke's width. The area does not limit dots.
        if (isDot(stroke)) {
            const QPointF center = stroke.path.currentPosition();
            if (stroke.width > 0.05 && pad.contains(center)) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(stroke.color);
                painter.drawEllipse(center, stroke.width / 2, stroke.width / 2);
            }
            continue;
        }
        painter.setPen(QPen(stroke.color, stroke.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        // A miter reaches no further than the width from its point.
        StrokeRuns::draw(painter, stroke.path, stroke.width + 1, area);
    }
}

QByteArray InkModel::signatureData() const
{
    // A picture is already a one-page PDF, so its bytes go out unchanged.
    if (hasPicture())
        return m_picture;
    const QRectF box = signatureBox();
    if (box.isNull())
        return {};
    return RZOnePagePDF::drawn(box.size(), [&](QPainter &painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        // Moves the box's corner to the page's origin: with a box at (7.5, 7.5), a point at (10,
        // 10) is drawn at (2.5, 2.5).
        painter.translate(-box.topLeft());
        drawStrokes(painter);
    });
}

double InkModel::storedWidth(const QVariant &stored)
{
    bool ok = false;
    const double width = stored.toString().toDouble(&ok);
    // The negated comparison also catches "nan", which parses as a number but fails every
    // comparison.
    if (!ok || !(width >= 1))
        return kDefaultWidth;
    return std::min(width, kLargestWidth);
}

// The fraction is cut, not rounded: 3.9 gives 3, while 0.5 and 7 both give 1.
int InkModel::widthTag(double width)
{
    const int whole = int(width);
    return whole >= 1 && whole <= 5 ? whole : 1;
}

void InkModel::setHasSignature(bool value)
{
    if (m_hasSignature == value)
        return;
    m_hasSignature = value;
    emit hasSignatureChanged(value);
}

#include "moc_InkModel.cpp"
