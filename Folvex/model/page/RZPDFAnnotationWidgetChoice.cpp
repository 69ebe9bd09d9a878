#include "model/page/RZPDFAnnotationWidgetChoice.h"

#include "model/forms/ChoiceValues.h"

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

// Fills `text` as glyph outlines, laid out left-aligned in `box` by words and centred
// vertically, so that the appearance holds paths and no font.
void fillTextOutlines(QPainter &painter, const QRectF &box, const QFont &font, const QString &text)
{
    QString laidOut = text;
    laidOut.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WordWrap);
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
        for (qsizetype i = 0; i < std::min(glyphs.size(), kGlyphsPerRun); ++i)
            painter.fillPath(raw.pathForGlyph(glyphs.at(i)).translated(origin + positions.at(i)), painter.pen().color());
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

// Paints the chosen items' lines at the field's size: a combo box's in its font (12 points
// without a size) beside its arrow, a list box's each as tall as the field allows up to 12
// points, inset by 2 points.
void paintLines(QPainter &painter, const QBPDFAnnotationWidgetChoice &choice, const QStringList &lines)
{
    const QSizeF size = choice.size();
    // A turned field (its own turn, else its page's) is laid out along its turned sides.
    const auto page = choice.page();
    const quint64 angle = choice.rotation() ? choice.rotation() : page ? page->rotationAngle() : 0;
    const QSizeF working = angle % 180 ? size.transposed() : size;
    QFont font(choice.combo() && !choice.fontName().isEmpty() ? choice.fontName() : u"Helvetica"_s);
    const double lineHeight = (working.height() - 4) / std::max<qsizetype>(1, lines.size());
    font.setPointSizeF(!choice.combo()          ? std::clamp(lineHeight * 0.75, 4.0, 12.0)
                       : choice.fontSize() > 0 ? choice.fontSize()
                                               : 12.0);
    const auto colour = choice.textColor();
    painter.setPen(colour ? colour->toQColor() : QColor(Qt::black));
    if (angle % 360) {
        painter.translate(size.width() / 2, size.height() / 2);
        painter.rotate(-double(angle));
        painter.translate(-working.width() / 2, -working.height() / 2);
    }
    if (choice.combo()) {
        fillTextOutlines(painter, QRectF(3, 0, working.width() - 17, working.height()), font, lines.value(0));
        fillArrow(painter, working);
    } else {
        fillTextOutlines(painter, QRectF(2, 2, working.width() - 4, working.height() - 4), font, lines.join(u'\n'));
    }
}

// The chosen items' lines as a one-page PDF of the field's size.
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
    : FormFieldStandIn(kind, widget, page)
{
    // The base published before this class could draw a field stored without an appearance.
    if (!hasNormalAppearance())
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

QByteArray RZPDFAnnotationWidgetChoice::drawingWithoutAppearance() const
{
    const auto engine = choice();
    const QStringList lines = shownTexts();
    return drawnPDFData(engine->size(), [&](QPainter &painter) {
        paintFrame(painter, *engine);
        paintLines(painter, *engine, lines);
    });
}
