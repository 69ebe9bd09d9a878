/*
 * Keeps vector paths with their fill, width and dash, and writes them into the engine object's
 * content at each rendering. The paths stay in their own coordinates: renderedPaths fits them into
 * the control points' box, and rerenderInRect shifts the result to the frame, has a one-page PDF
 * made of it and then stores dictionary, size and location. The width, fill and dash setters only
 * record their value while the object is being initialized or created. Subclasses override
 * makeSameKind, through which newInstance copies the stroke state into an object of the right
 * class.
 */
#include "model/imprints/RZPDFStrokeImprint.h"

#include "model/imprints/RZBezierShapes.h"
#include "model/imprints/RZImprintKinds.h"
#include "model/imprints/RZPDFHighlightImprint.h"
#include "model/imprints/RZPDFLineImprint.h"
#include "model/imprints/RZPDFStrokeRenderer.h"
#include "model/imprints/RZStrokePathString.h"
#include "platform/QBLogging.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFImprint.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kPath = QString::fromLatin1(RZPDFStrokeImprint::kPathKey);
const QString kFillColor = QString::fromLatin1(RZPDFStrokeImprint::kFillColorKey);
const QString kStrokeWidth = QString::fromLatin1(RZPDFStrokeImprint::kStrokeWidthKey);
const QString kPattern = QString::fromLatin1(RZPDFStrokeImprint::kPatternKey);

std::optional<QBPDFColor> colorOf(const QVariant &value)
{
    // No conversion is tried: a missing key gives an invalid QVariant, whose type differs too, and
    // so no colour.
    if (value.metaType() != QMetaType::fromType<QBPDFColor>())
        return std::nullopt;
    return value.value<QBPDFColor>();
}

// An extent below a thousandth of a point scales as 1, so flat paths do not divide by zero.
double usableExtent(double extent)
{
    return std::abs(extent) < 0.001 ? 1 : extent;
}

} // namespace

std::shared_ptr<QBPDFImprint> RZPDFStrokeImprint::engineOrBlank(const std::shared_ptr<QBPDFImprint> &pdfImprint)
{
    if (pdfImprint)
        return pdfImprint;
    // No content until the first rendering.
    auto blank = QBPDFImprint::imprintWithData(QByteArray(), QPointF(0, 0));
    // A placeholder size; the first rendering replaces it with the frame's.
    blank->setSize(QSizeF(10, 10));
    return blank;
}

std::shared_ptr<RZPDFStrokeImprint> RZPDFStrokeImprint::imprintWith(const std::shared_ptr<QBPDFImprint> &pdfImprint,
                                                                    const std::shared_ptr<RZImprintPageLink> &page)
{
    return std::shared_ptr<RZPDFStrokeImprint>(new RZPDFStrokeImprint(engineOrBlank(pdfImprint), page));
}

RZPDFStrokeImprint::RZPDFStrokeImprint(const std::shared_ptr<QBPDFImprint> &pdfImprint,
                                       const std::shared_ptr<RZImprintPageLink> &page)
    : RZPDFImprint(pdfImprint, page)
{
    capabilitiesToFill().prefersNotToBeCached = true;
    capabilitiesToFill().isPlainImageObject = false;
    // rerenderInRect returns at once while this is set, so nothing below can draw an object whose
    // keys are only half read.
    setBeingInitialized(true);
    const std::optional<QVariantMap> &dictionary = pdfImprint->dictionary();
    if (dictionary)
        readStrokeKeys(*dictionary);
    // An object with neither stored paths nor a line counts as new and gets the defaults, even
    // over a width just read. With either key present, a missing width stays unset, which
    // strokeWidthF gives as 0.
    if (!dictionary || (!dictionary->contains(kPath) && !dictionary->contains(u"line"_s))) {
        storedForm().setColor(QBPDFColor::blackColor());
        m_strokeWidth = 1.0f;
    }
    setBeingInitialized(false);
    publishSnapshot();
}

void RZPDFStrokeImprint::readStrokeKeys(const QVariantMap &dictionary)
{
    bool numeric = false;
    const double width = dictionary.value(kStrokeWidth).toDouble(&numeric);
    // A width that is not a finite number leaves the field unset; a negative one becomes 0.
    if (numeric && std::isfinite(width))
        m_strokeWidth = float(std::clamp(width, 0.0, RZStrokePathString::kMaxWidth));
    m_fillColor = colorOf(dictionary.value(kFillColor));
    if (dictionary.value(kPattern).metaType() == QMetaType::fromType<QVariantList>()) {
        QList<double> pattern;
        // Entries that are not numbers are dropped and the rest keep their order, so 3, "x", 2
        // gives 3, 2. A list without numbers still sets a pattern, an empty one.
        for (const QVariant &entry : dictionary.value(kPattern).toList()) {
            const double length = entry.toDouble(&numeric);
            if (numeric)
                pattern.append(length);
        }
        m_pattern = pattern;
    }
    // Called for its side effect: it fills m_paths while the engine object still holds the
    // dictionary just read. During construction the call reaches this class's version, not an
    // override.
    bezierPath();
}

QList<RZBezierPath> RZPDFStrokeImprint::bezierPaths()
{
    // The result is cached even when no path string is stored; it is then a list of one empty
    // path, not an empty list. A stored string implies an engine object, so its matrix is read
    // without a further test.
    if (!m_paths) {
        const auto engine = pdfImprint();
        const auto dictionary = engine ? engine->dictionary() : std::nullopt;
        const QVariant stored = dictionary ? dictionary->value(kPath) : QVariant();
        if (stored.metaType() == QMetaType::fromType<QString>())
            m_paths = RZStrokePathString::bezierPathsFromString(stored.toString().toLatin1(), engine->matrix());
        else
            m_paths = QList<RZBezierPath>{RZBezierPath()};
    }
    return *m_paths;
}

void RZPDFStrokeImprint::setBezierPaths(const QList<RZBezierPath> &paths)
{
    m_paths = paths;
    // Runs also while the object is being created, unlike in setBezierPath.
    geometry().resized();
}

RZBezierPath RZPDFStrokeImprint::bezierPath()
{
    const QList<RZBezierPath> paths = bezierPaths();
    if (paths.isEmpty())
        return {};
    RZBezierPath joined = paths.first();
    for (qsizetype i = 1; i < paths.size(); ++i)
        joined.append(paths.at(i));
    return joined;
}

void RZPDFStrokeImprint::setBezierPath(const RZBezierPath &path)
{
    m_paths = QList<RZBezierPath>{path};
    // During creation only the path changes and the box is left as it is.
    if (!isBeingCreated())
        geometry().resized();
}

QByteArray RZPDFStrokeImprint::pathString()
{
    return RZStrokePathString::pathStringFromBezierPaths(bezierPaths());
}

void RZPDFStrokeImprint::setStrokeWidthF(float width)
{
    if (!std::isfinite(width))
        return;
    m_strokeWidth = float(std::clamp(double(width), 0.0, RZStrokePathString::kMaxWidth));
    // While rendering is suppressed the value is just kept, and the next rendering picks it up.
    if (!renderingSuppressed())
        content().rerender();
}

void RZPDFStrokeImprint::setFillColor(const std::optional<QBPDFColor> &color)
{
    m_fillColor = color;
    if (!renderingSuppressed())
        content().rerender();
}

void RZPDFStrokeImprint::setPatternArray(const QList<double> &pattern)
{
    // An unset pattern differs from an empty list, so setting an empty list on an object without a
    // pattern stores it and renders once.
    if (m_pattern == pattern)
        return;
    m_pattern = pattern;
    if (!renderingSuppressed())
        content().rerender();
}

void RZPDFStrokeImprint::setAlpha(double alpha)
{
    if (const auto current = storedForm().color())
        storedForm().setColor(current->withAlpha(std::clamp(alpha, 0.0, 1.0)));
}

void RZPDFStrokeImprint::setFillAlpha(double alpha)
{
    // Goes through setFillColor, which does the rendering; without a fill colour there is nothing
    // to change.
    if (m_fillColor)
        setFillColor(m_fillColor->withAlpha(std::clamp(alpha, 0.0, 1.0)));
}

QRectF RZPDFStrokeImprint::boundsForPaths(const QList<RZBezierPath> &paths, float width)
{
    QRectF result;
    bool first = true;
    for (const RZBezierPath &path : paths) {
        if (path.isEmpty())
            continue;
        const QRectF box = path.bounds();
        // The first box is taken as it is. After that, flat boxes are passed over, and a flat
        // result gives way to the first box that has an area: a 10 by 0 box followed by a 4 by 4
        // one leaves the 4 by 4 one.
        if (first)
            result = box;
        else if (box.width() > 0 && box.height() > 0)
            result = result.width() > 0 && result.height() > 0 ? result.united(box) : box;
        first = false;
    }
    const double half = double(width) / 2;
    // Half the width on each side makes room for the stroke's outer edge: a 10 by 4 box at width 2
    // becomes 12 by 6. Without any path the result is a square of the width's size around the
    // origin.
    return result.adjusted(-half, -half, half, half);
}

void RZPDFStrokeImprint::sizeToFit()
{
    // The box includes the stroke width, which renderedPaths takes off again before scaling.
    const QRectF b = boundsForPaths(bezierPaths(), strokeWidthF());
    geometry().setRectControlPointsOrigin(b.topLeft(), b.bottomRight(), 0);
}

QList<RZBezierPath> RZPDFStrokeImprint::renderedPaths()
{
    QList<RZBezierPath> copies = bezierPaths();
    const auto [r, angle] = geometry().boundsWithRotation();
    const double w = strokeWidthF();
    const double sgn = r.height() > 0 ? 1 : -1;
    const bool creating = isBeingCreated();
    // During creation the box drawn so far is scaled to the control points' box as a whole, with
    // no room kept for the stroke width.
    QRectF b = creating ? geometry().drawnBounds() : boundsForPaths(copies, 0);
    double sx = 0;
    double sy = 0;
    if (creating) {
        sx = b.width() == 0 ? 1 : r.width() / b.width();
        sy = b.height() == 0 ? 1 : r.height() / b.height();
    } else {
        // The paths get the box less the stroke width. With paths 10 by 4, width 2 and a box of 12
        // by 6, both scales are 1; widening the box to 22 makes sx 2. A negative height gives sgn
        // -1, so a height of -6 gives sy -1 and mirrors the paths. A flat path has no offsets
        // along its zero extent, so the substitute divisor does not move its points.
        sx = (r.width() - w) / usableExtent(b.width());
        sy = (r.height() - sgn * w) / usableExtent(b.height());
    }
    QTransform fit = QTransform::fromTranslate(-b.x(), -b.y()) * QTransform::fromScale(sx, sy);
    // Moves the paths in by half the width, so that the stroke's edge and not its centre line
    // meets the box.
    if (!creating)
        fit *= QTransform::fromTranslate(w / 2, sgn * w / 2);
    fit *= QTransform::fromTranslate(r.x(), r.y());
    // Turns about the box's origin, which has to come last: the scaling is along the unturned
    // box's sides.
    if (angle != 0)
        fit *= QTransform::fromTranslate(-r.x(), -r.y()) * QTransform().rotate(angle)
            * QTransform::fromTranslate(r.x(), r.y());
    for (RZBezierPath &copy : copies)
        copy.applyTransform(fit);
    return copies;
}

bool RZPDFStrokeImprint::canConsolidateLastPoint()
{
    const QList<RZBezierPath> paths = bezierPaths();
    // Only the first path is looked at.
    if (paths.isEmpty() || paths.first().elementCount() < 3)
        return false;
    const RZBezierPath &first = paths.first();
    const QPointF d = first.currentPoint() - RZBezierShapes::firstPoint(first);
    // A last point 1 right of and 1 above the first is 1.41 away and counts as closing; 2 and 2 is
    // 2.83 away and does not.
    return std::hypot(d.x(), d.y()) <= 2.0;
}

QRectF RZPDFStrokeImprint::firstPointConsolidationRectWithZoom(float zoom)
{
    const QList<RZBezierPath> paths = bezierPaths();
    if (paths.isEmpty() || paths.first().isEmpty())
        return {};
    const QPointF p = RZBezierShapes::firstPoint(paths.first());
    // Dividing by the zoom keeps the square the same size on screen: 6 points wide at zoom 1, 3 at
    // zoom 2. The zoom must be above 0.
    return QRectF(p - QPointF(3 / zoom, 3 / zoom), QSizeF(6 / zoom, 6 / zoom));
}

bool RZPDFStrokeImprint::consolidateLastPoint()
{
    if (!canConsolidateLastPoint())
        return false;
    const RZBezierPath first = bezierPaths().first();
    setBezierPath(RZBezierShapes::replacingLastPointWith(first, RZBezierShapes::firstPoint(first)));
    return true;
}

void RZPDFStrokeImprint::rerenderInRect(const QRectF &frame)
{
    // Unlike other objects, strokes render also while dragged: their content is cheap.
    const auto engine = pdfImprint();
    if (beingInitialized() || !engine)
        return;
    QList<RZBezierPath> paths = renderedPaths();
    const bool drawable = !paths.isEmpty() && !(paths.size() == 1 && paths.first().isEmpty());
    // With nothing to draw, or a frame without area, the former content stays, but the dictionary,
    // size and location below are still written.
    if (drawable && frame.width() > 0 && frame.height() > 0) {
        // The content page starts at 0, 0, so a point at 101, 51 in a frame at 100, 50 is written
        // at 1, 1.
        const QTransform toFrame = QTransform::fromTranslate(-frame.x(), -frame.y());
        for (RZBezierPath &path : paths)
            path.applyTransform(toFrame);
        RZPDFStrokeRenderer::Style style;
        style.color = storedForm().color();
        style.fillColor = m_fillColor;
        style.width = strokeWidthF();
        style.dash = patternArray();
        style.multiply = capabilities().compositionOperation == ImprintCapabilities::kMultiply;
        const auto content = QBPDFDocument::initWithData(RZPDFStrokeRenderer::dataWithPDF(paths, frame.size(), style));
        if (content)
            engine->setDocument(content);
        else
            QBLogging::write(u"Could not render page object content again: "_s + description());
    }
    engine->setDictionary(storedDictionary());
    engine->setSize(frame.size());
    engine->setLocation(geometry().computeOriginOffsetWith(frame.topLeft()));
    // Fetched before the new snapshot replaces it, so that the report covers the area the object
    // had until now. Without an earlier snapshot the new frame is reported.
    const auto previous = snapshot();
    publishSnapshot();
    reportChange(previous ? previous->bounds : frame);
}

QVariantMap RZPDFStrokeImprint::storedDictionary() const
{
    QVariantMap dictionary = RZPDFImprint::storedDictionary();
    // Reads the field because bezierPaths may load and is not const. Paths that are not loaded, or
    // give an empty string, add no key here.
    if (m_paths) {
        const QByteArray text = RZStrokePathString::pathStringFromBezierPaths(*m_paths);
        if (!text.isEmpty())
            dictionary.insert(kPath, QString::fromLatin1(text));
    }
    if (m_fillColor)
        dictionary.insert(kFillColor, QVariant::fromValue(*m_fillColor));
    // Tests whether a width is set, not its value, so a width of 0 is stored too.
    if (m_strokeWidth)
        dictionary.insert(kStrokeWidth, double(*m_strokeWidth));
    if (m_pattern) {
        QVariantList pattern;
        for (const double length : *m_pattern)
            pattern.append(length);
        dictionary.insert(kPattern, pattern);
    }
    return dictionary;
}

std::shared_ptr<RZPDFStrokeImprint> RZPDFStrokeImprint::makeSameKind(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    return std::shared_ptr<RZPDFStrokeImprint>(new RZPDFStrokeImprint(engineOrBlank(pdfImprint), nullptr));
}

std::shared_ptr<RZPDFImprint> RZPDFStrokeImprint::newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const
{
    auto copied = makeSameKind(pdfImprint);
    // The constructor has already cleared this flag, so it is set again for the copying.
    copied->setBeingInitialized(true);
    // The optionals are copied whole: an unset field also replaces a default the constructor gave
    // the copy, and unset paths are loaded later from the copy's own engine object.
    copied->m_fillColor = m_fillColor;
    copied->m_strokeWidth = m_strokeWidth;
    copied->m_pattern = m_pattern;
    copied->m_paths = m_paths;
    copied->setBeingInitialized(false);
    return copied;
}
