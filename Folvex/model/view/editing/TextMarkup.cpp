/*
 * Turns selected text into markup annotations and takes such markup away again. markSelection
 * gathers corner points per page or per line, markupWithQuadPoints builds an annotation from them
 * and writes its drawing operators, and the results are added to their pages in one undo group.
 * removeMarkupUnderSelection goes the other way, collecting the marks that meet the selection and
 * then deleting them together. The kKinds table ties each kind to its subtype and its undo name.
 */
#include "model/view/editing/TextMarkup.h"

#include "model/document/RZPDFDocument.h"
#include "model/annotations/RZPDFAnnotationMarkup.h"
#include "model/imprints/ImprintGeometry.h"
#include "model/imprints/RZPDFHighlightImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/PageObjectEdits.h"
#include "model/view/editing/TextSelection.h"

#include <QBPDFKit/annotations/QBPDFAnnotationMarkup.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QCoreApplication>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// `subtype` is written to the annotation and matched by kindNamed, so it must not be translated;
// `action` is the source text that actionName translates.
struct KindName
{
    TextMarkup::Kind kind;
    const char *subtype;
    const char *action;
};

// QT_TRANSLATE_NOOP only marks the text for the translation tools; the lookup happens in
// actionName, in the language active at that time.
constexpr std::array<KindName, 4> kKinds{{
    {TextMarkup::Kind::highlight, "Highlight", QT_TRANSLATE_NOOP("TextMarkup", "Highlight")},
    {TextMarkup::Kind::underline, "Underline", QT_TRANSLATE_NOOP("TextMarkup", "Underline")},
    {TextMarkup::Kind::strikeOut, "StrikeOut", QT_TRANSLATE_NOOP("TextMarkup", "Strike Out")},
    {TextMarkup::Kind::squiggly, "Squiggly", QT_TRANSLATE_NOOP("TextMarkup", "Squiggly")},
}};

const KindName &entry(TextMarkup::Kind kind)
{
    // The result is dereferenced unchecked, so every Kind needs a row in kKinds.
    return *std::find_if(kKinds.cbegin(), kKinds.cend(), [kind](const KindName &k) { return k.kind == kind; });
}

QByteArray number(double value)
{
    // PDF numbers take no exponent and need a dot as the decimal sign; the 'f' format of
    // QByteArray::number gives both whatever the locale.
    return QByteArray::number(value, 'f', 2);
}

QByteArray point(QPointF p)
{
    return number(p.x()) + ' ' + number(p.y());
}

// What one marked line shows, in page coordinates: q holds upper-left, upper-right, lower-left,
// lower-right.
QByteArray lineMark(TextMarkup::Kind kind, const QPointF *q)
{
    const QPointF ul = q[0], ur = q[1], ll = q[2], lr = q[3];
    const double height = std::abs(ul.y() - ll.y());
    const double width = std::max(height / 14, 0.5);
    switch (kind) {
    // The corners are walked around the outline, not in q's order, which would cross over itself.
    case TextMarkup::Kind::highlight:
        return point(ul) + " m " + point(ur) + " l " + point(lr) + " l " + point(ll) + " l h f\n";
    case TextMarkup::Kind::underline: {
        const QPointF up(0, height / 7);
        return number(width) + " w " + point(ll + up) + " m " + point(lr + up) + " l S\n";
    }
    // Joins the midpoints of the left and right edges, so it follows a slanted line too.
    case TextMarkup::Kind::strikeOut:
        return number(width) + " w " + point((ul + ll) / 2) + " m " + point((ur + lr) / 2) + " l S\n";
    case TextMarkup::Kind::squiggly: {
        // Zigzag along the bottom, a wave every quarter of the line's height.
        const double step = std::max(height / 4, 1.0);
        // The minimum of 1 keeps the loop below advancing even if the line has no height.
        QByteArray path = number(width) + " w " + point(ll) + " m ";
        for (double x = step; ll.x() + x < lr.x(); x += step)
            path += point(QPointF(ll.x() + x, ll.y() + (int(x / step) % 2 ? step : 0))) + " l ";
        return path + point(lr) + " l S\n";
    }
    }
    return {};
}

QRectF boundsOf(const QList<QPointF> &points)
{
    // The list must not be empty, as the iterators are dereferenced; the caller has made sure of
    // at least four points.
    auto [minX, maxX] = std::minmax_element(points.cbegin(), points.cend(),
                                            [](QPointF a, QPointF b) { return a.x() < b.x(); });
    auto [minY, maxY] = std::minmax_element(points.cbegin(), points.cend(),
                                            [](QPointF a, QPointF b) { return a.y() < b.y(); });
    return QRectF(QPointF(minX->x(), minY->y()), QPointF(maxX->x(), maxY->y()));
}

} // namespace

QString TextMarkup::subtype(Kind kind)
{
    return QString::fromLatin1(entry(kind).subtype);
}

QString TextMarkup::actionName(Kind kind)
{
    return QCoreApplication::translate("TextMarkup", entry(kind).action);
}

std::optional<TextMarkup::Kind> TextMarkup::kindNamed(const QString &name)
{
    for (const KindName &k : kKinds)
        if (name.compare(QLatin1StringView(k.subtype), Qt::CaseInsensitive) == 0)
            return k.kind;
    return std::nullopt;
}

std::shared_ptr<RZPDFImprint> TextMarkup::markupWithQuadPoints(const QList<QPointF> &quadPoints, Kind kind,
                                                               const QBPDFColor &color,
                                                               const std::shared_ptr<RZPDFPage> &page)
{
    const auto pdfPage = page ? page->pdfPage() : nullptr;
    if (quadPoints.size() < 4 || !pdfPage)
        return nullptr;
    // Page space starts at the visible area's corner; the annotation lives in the engine page's.
    const QPointF offset = page->croppedMediaBox().topLeft();
    QList<QPointF> points;
    // With the corner at (20, 30), a point at (100, 200) becomes (120, 230). The bounds, the quad
    // points and the drawing below all use these shifted points.
    for (const QPointF &p : quadPoints)
        points.append(p + offset);
    const QRectF rect = boundsOf(points);
    const auto annotation = QBPDFAnnotationMarkup::annotationWithContents(QString(), rect, subtype(kind), QString(),
                                                                          pdfPage, color);
    annotation->setQuadPoints(points);
    // Marked text prints, here and in other readers.
    annotation->setFlagPrint(true);
    // The operators written here carry only red, green and blue; the annotation itself was given
    // the colour with its own alpha.
    const QBPDFColor opaque = color.withAlpha(1);
    QByteArray content = "q " + number(opaque.red()) + ' ' + number(opaque.green()) + ' ' + number(opaque.blue());
    // A highlight is filled and the other kinds are stroked, and PDF sets those two colours with
    // different operators.
    content += kind == Kind::highlight ? " rg\n" : " RG\n";
    // Draws only whole groups of four: 10 points give two marks.
    for (qsizetype i = 0; i + 3 < points.size(); i += 4)
        content += lineMark(kind, points.constData() + i);
    annotation->updateAppearance(content + "Q\n", {});
    return RZPDFAnnotationMarkup::imprintWith(annotation, page);
}

ObjectSelection::Items TextMarkup::markSelection(qbpdf::UndoManager &undo, const TextSelection &selection,
                                                 const RZPDFDocument &document, Kind kind, const QBPDFColor &color)
{
    // Everything is built before the undo group opens, so a selection that yields no markup leaves
    // no empty step behind.
    QList<std::pair<std::shared_ptr<RZPDFPage>, std::shared_ptr<RZPDFImprint>>> made;
    const auto add = [&](int index, const QList<QPointF> &quads) {
        const auto page = document.pageAtIndex(index);
        if (const auto markup = markupWithQuadPoints(quads, kind, color, page))
            made.append({page, markup});
    };
    if (selection.hasStreamSelection()) {
        const TextSelection::Stream s = selection.normalized();
        for (int index = s.startPage; index <= s.endPage; ++index)
            add(index, selection.quadPointsForCharSelectionInPage(index));
    } else if (const int index = selection.rectangle().page; index >= 0) {
        // y points up here, so a QRectF's bottom(), the larger y, is the line's upper edge. The
        // corners therefore come out as upper-left, upper-right, lower-left, lower-right, the
        // order lineMark expects.
        for (const QRectF &r : selection.rectangleLineRects())
            add(index, {QPointF(r.left(), r.bottom()), r.bottomRight(), r.topLeft(), QPointF(r.right(), r.top())});
    }
    if (made.isEmpty())
        return {};
    ObjectSelection::Items items;
    // A selection over several pages adds markup page by page; the group makes one undo take all
    // of it back.
    undo.beginUndoGrouping();
    for (const auto &[page, markup] : made) {
        page->imprints();
        PageObjectEdits::addItems(undo, page, {markup}, nullptr);
        items.append(markup);
    }
    undo.setActionName(actionName(kind));
    undo.endUndoGrouping();
    return items;
}

QList<std::pair<int, QString>> TextMarkup::removeMarkupUnderSelection(qbpdf::UndoManager &undo,
                                                                     const TextSelection &selection,
                                                                     const RZPDFDocument &document)
{
    QList<std::pair<int, QString>> removed;
    ObjectSelection::Items items;
    // Only a stream selection is handled; with a rectangular one nothing is removed.
    if (!selection.hasStreamSelection())
        return removed;
    const TextSelection::Stream s = selection.normalized();
    for (int index = s.startPage; index <= s.endPage; ++index) {
        const auto page = document.pageAtIndex(index);
        // The test uses the box around all the text selected on this page, so a mark beside a
        // short last line can count as well.
        const QRectF selected = selection.pathForCharSelectionInPage(index).boundingRect();
        if (!page || selected.isEmpty())
            continue;
        for (const auto &item : *page->imprints()) {
            const auto markup = std::dynamic_pointer_cast<QBPDFAnnotationMarkup>(item->pdfImprint());
            // A free-hand highlight may have no markup annotation behind it, so the object's own
            // class is checked too; it is then reported as "Highlight".
            const bool marks = markup || std::dynamic_pointer_cast<RZPDFHighlightImprint>(item);
            // Rectangles that merely touch at an edge do not intersect. Matches are only collected
            // here and deleted after the loop, so the page's list is not changed while it is being
            // walked.
            if (marks && item->geometry().bounds().intersects(selected)) {
                items.append(item);
                removed.append({index, markup ? markup->subtype() : u"Highlight"_s});
            }
        }
    }
    // Leaves before the group is opened, so finding nothing adds no undo step.
    if (items.isEmpty())
        return removed;
    undo.beginUndoGrouping();
    PageObjectEdits::deleteItems(undo, items, nullptr);
    undo.setActionName(QCoreApplication::translate("TextMarkup", "Remove Markup"));
    undo.endUndoGrouping();
    return removed;
}
