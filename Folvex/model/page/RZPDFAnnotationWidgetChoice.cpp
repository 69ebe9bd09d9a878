#include "model/page/RZPDFAnnotationWidgetChoice.h"

#include "model/forms/ChoiceValues.h"
#include "model/forms/FieldAppearance.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetChoice.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QFont>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The most glyphs of one run drawn.
constexpr qsizetype kGlyphsPerRun = 400;
// The background of a list box's chosen rows, a light selection blue.
constexpr QRgb kChosenRow = 0xFFB4D5FE;

// Fills `text` as glyph outlines, laid out left-aligned in `box` (by words when `wrap`) and
// centred vertically, so that the appearance holds paths and no font.
void fillTextOutlines(QPainter &painter, const QRectF &box, const QFont &font, const QString &text, bool wrap = true)
{
    QString laidOut = text;
    laidOut.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laidOut, font, painter.device());
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    const QPointF origin(box.left(), box.top() + (box.height() - height) / 2);
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < std::min(glyphs.size(), kGlyphsPerRun); ++i) {
            const QPainterPath glyph = raw.pathForGlyph(glyphs.at(i)).translated(origin + positions.at(i));
            // A line that is not wrapped ends at the box's right side.
            if (!wrap && glyph.boundingRect().right() > box.right())
                break;
            painter.fillPath(glyph, painter.pen().color());
        }
    }
}

// A combo box's drop-down arrow at the right, a triangle pointing down, 10 points wide.
void fillArrow(QPainter &painter, QSizeF size)
{
    const double base = size.height() / 2 - 4;
    QPainterPath arrow;
    arrow.moveTo(size.width() - 12, base);
    arrow.lineTo(size.width() - 2, base);
    arrow.lineTo(size.width() - 7, base + 4 * std::sqrt(3.0));
    arrow.closeSubpath();
    painter.fillPath(arrow, Qt::black);
}

// A list box as its list shows it: the rows that fit, its chosen rows on the selection colour.
// Only the rows seen are laid out, however many options the field has.
void paintList(QPainter &painter, const QBPDFAnnotationWidgetChoice &choice, QSizeF working, QFont font)
{
    font.setPointSizeF(choice.fontSize() > 0 ? choice.fontSize() : 12.0);
    const QRectF inside(2, 2, working.width() - 4, working.height() - 4);
    const QList<qsizetype> chosen = choice.indexSetForCurrentSelection();
    const auto [top, end, rowHeight] = FieldAppearance::shownRows(choice, working.height());
    for (qsizetype row = top; row < end; ++row) {
        const QRectF line(inside.left(), inside.top() + double(row - top) * rowHeight, inside.width(), rowHeight);
        if (chosen.contains(row))
            painter.fillRect(line, QColor::fromRgb(kChosenRow));
        fillTextOutlines(painter, line.adjusted(1, 0, -1, 0), font, choice.valueForItemAtIndex(row), false);
    }
}

// Paints the field at its size: a combo box's first line in its font (12 points without a
// size) beside its arrow, a list box's rows.
void paintLines(QPainter &painter, const QBPDFAnnotationWidgetChoice &choice, const QStringList &lines)
{
    const QSizeF size = choice.size();
    // A turned field (its own turn, else its page's) is laid out along its turned sides.
    const auto page = choice.page();
    const quint64 angle = choice.rotation() ? choice.rotation() : page ? page->rotationAngle() : 0;
    const QSizeF working = angle % 180 ? size.transposed() : size;
    QFont font(choice.combo() && !choice.fontName().isEmpty() ? choice.fontName() : u"Helvetica"_s);
    const auto colour = choice.textColor();
    painter.setPen(colour ? colour->toQColor() : QColor(Qt::black));
    if (angle % 360) {
        painter.translate(size.width() / 2, size.height() / 2);
        painter.rotate(-double(angle));
        painter.translate(-working.width() / 2, -working.height() / 2);
    }
    if (!choice.combo()) {
        paintList(painter, choice, working, font);
        return;
    }
    font.setPointSizeF(choice.fontSize() > 0 ? choice.fontSize() : 12.0);
    fillTextOutlines(painter, QRectF(3, 0, working.width() - 17, working.height()), font, lines.value(0));
    fillArrow(painter, working);
}

// The field's drawing as a one-page PDF of its size.
std::shared_ptr<QBPDFDocument> drawingOf(const QBPDFAnnotationWidgetChoice &choice, const QStringList &lines)
{
    return FormFieldStandIn::drawnPDF(choice.size(), [&](QPainter &painter) { paintLines(painter, choice, lines); });
}

// The frame a field stored without an appearance shows: its background and its border colour
// (light grey without one), so that an empty field can be seen.
void paintFrame(QPainter &painter, const QBPDFAnnotationWidgetChoice &choice)
{
    const QRectF box(QPointF(0.5, 0.5), choice.size() - QSizeF(1, 1));
    if (const auto fill = choice.widgetFillColor())
        painter.fillRect(box, fill->toQColor());
    const auto border = choice.borderColor();
    painter.setPen(QPen(border ? border->toQColor() : QColor(Qt::lightGray), 1));
    painter.drawRect(box);
}

} // namespace

RZPDFAnnotationWidgetChoice::RZPDFAnnotationWidgetChoice(ImprintKind kind,
                                                         const std::shared_ptr<QBPDFAnnotationWidgetChoice> &widget,
                                                         const std::shared_ptr<RZImprintPageLink> &page)
    : FormFieldStandIn(kind, widget, page, Publishing::byDerivedClass)
{
    // Drawn here, where a field stored without an appearance is drawn as this class draws it.
    publishSnapshot();
}

std::shared_ptr<QBPDFAnnotationWidgetChoice> RZPDFAnnotationWidgetChoice::choice() const
{
    return std::static_pointer_cast<QBPDFAnnotationWidgetChoice>(pdfImprint());
}

QString RZPDFAnnotationWidgetChoice::valueOfRows(const QList<qsizetype> &rows) const
{
    const QStringList values = ChoiceValues::exportValuesAt(*choice(), rows);
    return choice()->multiSelect() ? ChoiceValues::join(values) : values.value(0);
}

QString RZPDFAnnotationWidgetChoice::valueString() const
{
    return ChoiceValues::join(choice()->valueTexts());
}

QStringList RZPDFAnnotationWidgetChoice::shownTexts() const
{
    return ChoiceValues::shownTexts(*choice(), choice()->valueTexts());
}

void RZPDFAnnotationWidgetChoice::showValues(const QStringList &values, const std::optional<QString> & /*shown*/)
{
    const auto engine = choice();
    // One string may carry a list box's several values.
    engine->chooseValues(values.size() == 1 ? ChoiceValues::split(values.first(), engine->multiSelect()) : values);
    engine->setDocument(drawingOf(*engine, shownTexts()));
    engine->update();
}

void RZPDFAnnotationWidgetChoice::drawWithoutAppearance(RZImprintDrawing &drawing) const
{
    const auto engine = choice();
    const QStringList lines = shownTexts();
    drawPainted(drawing, engine->size(), [&](QPainter &painter) {
        paintFrame(painter, *engine);
        paintLines(painter, *engine, lines);
    });
}
