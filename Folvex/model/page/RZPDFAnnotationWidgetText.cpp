/*
 * Draws a text field's value into a one-page PDF that becomes the field's appearance, then stores
 * the value in the engine widget. A new value enters through showValues; showText settles the
 * drawn text, its size and its box before it hands the drawing and the string over. Font, colour
 * and size are read from the widget's default appearance at each drawing, so none of them is kept
 * here. The one state held is a password's value, which valueOrNil prefers to the base class's
 * answer.
 */
#include "model/page/RZPDFAnnotationWidgetText.h"

#include "model/forms/TextFieldEditing.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetText.h>
#include <QBPDFKit/document/QBPDFDocument.h>

#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// Room between the field's edge and its text, in points.
constexpr double kInset = 2;

// A field of 100 by 20 leaves 96 by 16 for its text. A side shorter than 5 points gives 1, so that
// neither fitting nor drawing gets an empty or negative box.
QSizeF textBox(QSizeF size)
{
    return QSizeF(std::max(1.0, size.width() - 2 * kInset), std::max(1.0, size.height() - 2 * kInset));
}

Qt::Alignment alignmentOf(quint8 quadding)
{
    switch (quadding) {
    case 1:
        return Qt::AlignHCenter;
    case 2:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

// The field's background, and its border when it has a width and a colour.
void drawBox(QPainter &painter, const QBPDFAnnotationWidgetText &widget, QSizeF size)
{
    const QRectF bounds(QPointF(0, 0), size);
    if (const auto background = widget.widgetFillColor())
        painter.fillRect(bounds, background->toQColor());
    const double width = widget.strokeWidth();
    const auto border = widget.borderColor();
    // A width of 0 has to stop here: Qt would draw it as a hairline, and the dashes below are
    // divided by it.
    if (width <= 0 || !border)
        return;
    QPen pen(border->toQColor(), width);
    if (const QList<double> dashes = widget.strokePattern(); dashes.size() >= 2) {
        // Qt counts dashes in pen widths, not points: a dash of 3 on a border 2 wide becomes 1.5.
        // A dash of 0 is raised to 0.01.
        QList<qreal> pattern;
        for (const double dash : dashes)
            pattern.append(std::max(0.01, dash / width));
        pen.setDashPattern(pattern);
    }
    painter.setPen(pen);
    // A pen paints half its width on either side of its path, so the rectangle moves in by that
    // half to keep the border within the field.
    painter.drawRect(bounds.adjusted(width / 2, width / 2, -width / 2, -width / 2));
}

} // namespace

RZPDFAnnotationWidgetText::RZPDFAnnotationWidgetText(ImprintKind kind,
                                                     const std::shared_ptr<QBPDFAnnotationWidgetText> &widget,
                                                     const std::shared_ptr<RZImprintPageLink> &page)
    : FormFieldStandIn(kind, widget, page)
{
}

std::shared_ptr<QBPDFAnnotationWidgetText> RZPDFAnnotationWidgetText::textWidget() const
{
    return std::static_pointer_cast<QBPDFAnnotationWidgetText>(pdfImprint());
}

std::optional<QVariant> RZPDFAnnotationWidgetText::valueOrNil() const
{
    if (m_secret)
        return m_secret->isEmpty() ? std::nullopt : std::optional<QVariant>(*m_secret);
    return FormFieldStandIn::valueOrNil();
}

QFont RZPDFAnnotationWidgetText::font() const
{
    const QString name = textWidget()->getFontNameAndSizeAndColor().fontName.value_or(u"Helvetica"_s);
    // The standard fonts by their families; other names as the system finds them.
    QString family = name.section(u'-', 0, 0).section(u',', 0, 0);
    // "Helvetica-Bold" gives Helvetica in bold, "Arial,BoldItalic" gives Arial in both styles, and
    // "TimesNewRoman" becomes Times, since the start of the name decides.
    for (const QString &standard : {u"Helvetica"_s, u"Times"_s, u"Courier"_s}) {
        if (name.startsWith(standard))
            family = standard;
    }
    QFont font(family);
    font.setBold(name.contains(u"Bold"_s));
    font.setItalic(name.contains(u"Italic"_s) || name.contains(u"Oblique"_s));
    return font;
}

QColor RZPDFAnnotationWidgetText::textColor() const
{
    return textWidget()->getFontNameAndSizeAndColor().color.value_or(QBPDFColor()).toQColor();
}

double RZPDFAnnotationWidgetText::fontSizeFor(const QString &text) const
{
    const auto widget = textWidget();
    const auto appearance = widget->getFontNameAndSizeAndColor();
    const double size = appearance.fontSize.value_or(0);
    // The widget's flag, not the "DA": the fitted size written there keeps the field fitting.
    if (!widget->sizeToFit())
        return size > 0 ? size : TextFieldEditing::kDefaultSize;
    return TextFieldEditing::fittedSize(text, font(), TextFieldEditing::kDefaultSize, TextFieldEditing::kDefaultSize,
                                        textBox(widget->size()), widget->multiline());
}

void RZPDFAnnotationWidgetText::showValues(const QStringList &values, const std::optional<QString> &shown)
{
    showText(values.value(0), shown.value_or(values.value(0)));
}

void RZPDFAnnotationWidgetText::showText(const QString &value, const QString &shown)
{
    const auto widget = textWidget();
    // Bullets replace the text before the size is computed, so fitting measures what is drawn.
    const QString drawn = widget->password() ? QString(shown.size(), QChar(0x2022)) : shown;
    const QSizeF box = widget->size().expandedTo({1, 1});
    const double size = fontSizeFor(drawn);
    widget->setDocument(drawnPDF(box, [&](QPainter &painter) {
        drawBox(painter, *widget, box);
        QFont font = this->font();
        font.setPointSizeF(size);
        painter.setFont(font);
        painter.setPen(textColor());
        const int lines = widget->multiline() ? Qt::AlignTop | Qt::TextWordWrap : Qt::AlignVCenter;
        painter.drawText(QRectF(QPointF(kInset, kInset), textBox(box)),
                         int(alignmentOf(widget->justification())) | lines, drawn);
    }));
    // Other readers draw the saved field at the size it was fitted to.
    if (widget->sizeToFit())
        widget->setFontSize(size);
    // A password stays out of the file: the value held here, bullets in the appearance.
    if (widget->password())
        m_secret = value;
    // The secret is set before this call, so valueOrNil already answers with the new password
    // while the engine gets an empty string.
    widget->updateWithString(widget->password() ? QString() : value);
}
