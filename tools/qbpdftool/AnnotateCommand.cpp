/*
 * Adds one annotation to a page of a PDF and writes the result to a second file. runAnnotate fills
 * an AnnotationDrawing from the options, has it drawn as a small PDF of its own and opens that as
 * a document. makeAnnotation then builds the annotation for the kind and, for most kinds, gives it
 * that drawing as its appearance. The same rectangle, points and colour feed both the drawing and
 * the annotation, so the two agree. The output is written last, so any error before that leaves it
 * untouched.
 */
#include "AnnotationDrawing.h"
#include "IconAnnotations.h"
#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/annotations/AnnotationPlacement.h>
#include <QBPDFKit/annotations/QBPDFAnnotationCallout.h>
#include <QBPDFKit/annotations/QBPDFAnnotationInk.h>
#include <QBPDFKit/annotations/QBPDFAnnotationLine.h>
#include <QBPDFKit/annotations/QBPDFAnnotationLink.h>
#include <QBPDFKit/annotations/QBPDFAnnotationMarkup.h>
#include <QBPDFKit/annotations/QBPDFAnnotationPolygon.h>
#include <QBPDFKit/annotations/QBPDFAnnotationPopup.h>
#include <QBPDFKit/annotations/QBPDFAnnotationShape.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

const QString kTitle = u"qbpdftool"_s;

// Maps the kinds typed on the command line to PDF subtype names. Being a key here is also what
// sends a kind down the markup branch of makeAnnotation.
const QHash<QString, QString> kMarkupSubtypes = {
    {u"highlight"_s, u"Highlight"_s}, {u"underline"_s, u"Underline"_s},
    {u"strikeout"_s, u"StrikeOut"_s}, {u"squiggly"_s, u"Squiggly"_s},
};

// The whole text must be a number: "12x" is refused rather than read as 12.
double number(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        throw ToolUsageError{u"not a number: "_s + text};
    return value;
}

// "--rect X0 Y0 X1 Y1", normalised.
QRectF takeRect(QStringList &arguments)
{
    const qsizetype index = arguments.indexOf(u"--rect"_s);
    // Four values must follow the option, so the last of them, at index + 4, has to lie inside the
    // list.
    if (index < 0 || index + 4 >= arguments.size())
        throw ToolUsageError{u"--rect needs X0 Y0 X1 Y1"_s};
    const double x0 = number(arguments[index + 1]), y0 = number(arguments[index + 2]);
    const double x1 = number(arguments[index + 3]), y1 = number(arguments[index + 4]);
    arguments.remove(index, 5);
    // The corners may come in any order: "10 50 30 20" becomes x 10, y 20, width 20, height 30.
    return QRectF(QPointF(x0, y0), QPointF(x1, y1)).normalized();
}

// Empty parts are skipped, so an empty text gives an empty list, which takePoints treats as no
// points given.
QList<double> numberList(const QString &text)
{
    QList<double> numbers;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts))
        numbers.append(number(part));
    return numbers;
}

QColor takeColor(QStringList &arguments)
{
    const QString text = ToolArgs::takeOption(arguments, u"--color"_s);
    if (text.isEmpty())
        return QColor(255, 0, 0);
    const QList<double> rgb = numberList(text);
    if (rgb.size() != 3)
        throw ToolUsageError{u"--color needs R,G,B"_s};
    // The parts are fractions from 0 to 1, not 0 to 255: "1,0,0" is the same red as the default.
    return QColor::fromRgbF(float(rgb[0]), float(rgb[1]), float(rgb[2]));
}

// "--points X,Y,…"; without them, the kind's points inside the rectangle.
QList<QPointF> takePoints(QStringList &arguments, const QString &kind, const QRectF &rect)
{
    const QList<double> numbers = numberList(ToolArgs::takeOption(arguments, u"--points"_s));
    QList<QPointF> points;
    // Numbers are read in pairs and an odd last one is dropped: "1,2,3" gives the single point (1,
    // 2).
    for (qsizetype i = 0; i + 1 < numbers.size(); i += 2)
        points.append(QPointF(numbers[i], numbers[i + 1]));
    if (!points.isEmpty())
        return points;
    // The default points keep 4 points away from the edges, so the stroke stays inside the
    // rectangle. For "0 0 100 50" the inner area runs from (4, 4) to (96, 46), and a line joins
    // those two corners.
    const QRectF inner = rect.adjusted(4, 4, -4, -4);
    const QPointF lowLeft(inner.x(), inner.y()), lowRight(inner.x() + inner.width(), inner.y());
    // Page space has y going up, so the high corners are at y plus height.
    const QPointF highLeft(inner.x(), inner.y() + inner.height()), highRight(lowRight.x(), highLeft.y());
    if (kind == u"line")
        return {lowLeft, highRight};
    // Only the start and the knee are given here; runAnnotate adds the end at the text box. In a
    // 100 by 50 rectangle at the origin the knee is at (22.4, 25).
    if (kind == u"callout")
        return {lowLeft, QPointF(inner.x() + inner.width() / 5, inner.center().y())};
    if (kind == u"ink")
        return {lowLeft, QPointF(inner.center().x(), highLeft.y()), lowRight};
    return {lowLeft, lowRight, highRight, highLeft};
}

// A callout's text box fills the upper right of its rectangle; its leader line runs from the
// given start and knee to the point where it meets the box.
QRectF calloutTextRect(const QRectF &rect)
{
    // With y going up, adding 30% of the height leaves the upper 70%: "0 0 100 50" gives a box at
    // (40, 15) that is 60 wide and 35 high.
    return QRectF(rect.x() + rect.width() * 0.4, rect.y() + rect.height() * 0.3, rect.width() * 0.6, rect.height() * 0.7);
}

std::shared_ptr<QBPDFAnnotationFreeText> makeTextBox(const AnnotationDrawing &drawing, const std::shared_ptr<QBPDFPage> &page)
{
    if (drawing.kind == u"freetext")
        return QBPDFAnnotationFreeText::annotationWithContents(drawing.text, drawing.rect, kTitle, page, std::nullopt);
    auto callout = QBPDFAnnotationCallout::annotationWithContents(drawing.text, drawing.rect, kTitle, page, std::nullopt);
    // The knee is passed before the start, the reverse of their order in points.
    callout->setBounds(drawing.rect, drawing.textRect, drawing.points.value(1), drawing.points.value(0));
    return callout;
}

// A link over the rectangle: to page N of the document when the text is a whole number N,
// else to the address the text gives. Links draw nothing of their own.
std::shared_ptr<QBPDFAnnotation> makeLink(const QString &target, const QRectF &rect, const std::shared_ptr<QBPDFPage> &page)
{
    if (target.isEmpty())
        throw ToolUsageError{u"a link needs --text: a page number or an address"_s};
    bool isPageNumber = false;
    // toInt reads the text as a whole, so "12" is a page while "12abc" is tried as an address.
    const int pageNumber = target.toInt(&isPageNumber);
    if (isPageNumber) {
        const auto pages = page->document()->pages();
        if (pageNumber < 1 || pageNumber > pages.size())
            throw ToolFailure{u"no page %1 to link to"_s.arg(pageNumber)};
        return QBPDFAnnotationLink::annotationWithRectDestinationPage(rect, pages.at(pageNumber - 1), page);
    }
    auto link = QBPDFAnnotationLink::annotationWithRectDestinationURL(rect, target, page);
    // A link without contents is taken as the sign that the text did not make an address.
    if (link->contents().isEmpty())
        throw ToolUsageError{u"not a page number or an address: "_s + target};
    return link;
}

// Picks the annotation class by kind. Links, icons, markup and text boxes return early from their
// own branches; the remaining kinds share the appearance step at the end.
std::shared_ptr<QBPDFAnnotation> makeAnnotation(const AnnotationDrawing &drawing, const std::shared_ptr<QBPDFPage> &page,
                                                const std::shared_ptr<QBPDFDocument> &drawn)
{
    if (drawing.kind == u"link")
        return makeLink(drawing.text, drawing.rect, page);
    const QBPDFColor color = QBPDFColor::fromQColor(drawing.color);
    const QString &kind = drawing.kind;
    std::shared_ptr<QBPDFAnnotation> annotation;
    // A null result means the kind is not an icon, and the search goes on below.
    if (auto icon = makeIconAnnotation(drawing, page))
        return icon;
    if (kMarkupSubtypes.contains(kind)) {
        auto markup = QBPDFAnnotationMarkup::annotationWithContents(drawing.text, drawing.rect, kMarkupSubtypes[kind], kTitle,
                                                                    page, color);
        // The drawn document is handed over before update(), and in the same way before
        // updateText() for text boxes, instead of using appearanceFromDrawing.
        markup->setDocument(drawn);
        markup->update();
        return markup;
    }
    if (kind == u"freetext" || kind == u"callout") {
        auto box = makeTextBox(drawing, page);
        box->setBorderColor(color);
        box->setTextColor(color);
        box->setDocument(drawn);
        box->updateText(drawing.text, AnnotationDrawing::kFontName, AnnotationDrawing::kFontSize);
        return box;
    }
    if (kind == u"square" || kind == u"circle") {
        annotation = QBPDFAnnotationShape::annotationWithContents(drawing.text, drawing.rect, kTitle, page, color,
                                                                  kind == u"square" ? u"Square"_s : u"Circle"_s);
    } else if (kind == u"line") {
        auto line = QBPDFAnnotationLine::annotationWithContents(drawing.text, drawing.rect, kTitle, page, color);
        line->setPoints(drawing.points.value(0), drawing.points.value(1));
        annotation = line;
    } else if (kind == u"ink") {
        auto ink = QBPDFAnnotationInk::annotationWithContents(drawing.text, kTitle, page, color);
        // Unlike the other shapes, ink is created without a rectangle, so its place and size are
        // set separately. In page space topLeft() is the corner with the lowest x and y.
        ink->setLocation(drawing.rect.topLeft());
        ink->setSize(drawing.rect.size());
        ink->setInkList({drawing.points});
        annotation = ink;
    } else if (kind == u"polygon" || kind == u"polyline") {
        auto polygon = QBPDFAnnotationPolygon::annotationWithContents(drawing.text, drawing.rect, kTitle, page, color,
                                                                      kind == u"polygon" ? u"Polygon"_s : u"PolyLine"_s);
        polygon->setPolygon(drawing.points);
        annotation = polygon;
    } else {
        throw ToolUsageError{u"unknown or unsupported kind: "_s + kind};
    }
    // Set last, when the annotation already has its points and rectangle.
    annotation->setAppearance(qbpdf::appearanceFromDrawing(*annotation, drawn));
    return annotation;
}

// Adds an annotation with its appearance stream to page N and saves. The application's full
// save is not there yet: the document's updated bytes (a full rewrite) are written.
int runAnnotate(const QStringList &given)
{
    QStringList arguments = given;
    // Text that is not a number becomes 0, which the page range check below refuses.
    const int pageNumber = ToolArgs::takeOption(arguments, u"--page"_s).toInt();
    AnnotationDrawing drawing;
    drawing.kind = ToolArgs::takeOption(arguments, u"--kind"_s);
    // The rectangle must be read before the points, since takePoints falls back to points inside
    // it.
    drawing.rect = takeRect(arguments);
    drawing.color = takeColor(arguments);
    drawing.text = ToolArgs::takeOption(arguments, u"--text"_s);
    drawing.points = takePoints(arguments, drawing.kind, drawing.rect);
    drawing.textRect = drawing.kind == u"callout" ? calloutTextRect(drawing.rect) : drawing.rect;
    if (drawing.kind == u"callout") {
        // If only one point was given, the knee falls on the start. The leader line is then
        // rebuilt as exactly three points, so further given points are dropped.
        const QPointF knee = drawing.points.value(1, drawing.points.value(0));
        drawing.points = {drawing.points.value(0), knee, QBPDFAnnotationCallout::endPointFromTextRect(drawing.textRect, knee)};
    }
    ToolArgs::expectPositional(arguments, 2);
    // takeRect has already normalised the rectangle, so swapped corners do not count as a negative
    // size here.
    if (drawing.rect.width() < 1 || drawing.rect.height() < 1)
        throw ToolUsageError{u"--rect must be at least 1 point wide and high"_s};
    const auto document = openedDocument(arguments.at(0));
    if (pageNumber < 1 || pageNumber > document->pages().size())
        throw ToolFailure{u"no page %1"_s.arg(pageNumber)};
    const auto page = document->pages().at(pageNumber - 1);
    // The drawing is opened as a document of its own, from which the appearance is taken; it is
    // separate from the document being changed.
    const auto drawn = QBPDFDocument::initWithData(drawing.draw());
    if (!drawn)
        throw ToolFailure{u"the drawing could not be read"_s};
    const auto annotation = makeAnnotation(drawing, page, drawn);
    qbpdf::addAnnotationToPage(annotation, page);
    // A note's pop-up is an annotation of the page as well.
    if (const auto popup = annotation->popup())
        qbpdf::addAnnotationToPage(popup, page);
    writeToolFile(arguments.at(1), document->dataRepresentationForUpdatedDocument());
    return 0;
}

const ToolCommand annotateCommand(
    "annotate", "annotate IN OUT --page N --kind KIND --rect X0 Y0 X1 Y1 [--color R,G,B] [--text T] [--points X,Y,...]",
    runAnnotate);

}
