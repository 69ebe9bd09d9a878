#include "model/page/RZPDFAnnotationWidgetChoice.h"

#include "model/forms/ChoiceValues.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetChoice.h>
#include <QBPDFKit/document/QBPDFDocument.h>

#include <QFont>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// The chosen items' lines as a one-page PDF of the field's size, each line as tall as the field
// allows up to 12 points, inset by 2 points.
std::shared_ptr<QBPDFDocument> drawingOf(QSizeF size, const QStringList &lines)
{
    return FormFieldStandIn::drawnPDF(size, [&](QPainter &painter) {
        QFont font(u"Helvetica"_s);
        const double lineHeight = (size.height() - 4) / std::max<qsizetype>(1, lines.size());
        font.setPointSizeF(std::clamp(lineHeight * 0.75, 4.0, 12.0));
        painter.setFont(font);
        painter.drawText(QRectF(2, 2, size.width() - 4, size.height() - 4), Qt::AlignLeft | Qt::AlignVCenter,
                         lines.join(u'\n'));
    });
}

} // namespace

RZPDFAnnotationWidgetChoice::RZPDFAnnotationWidgetChoice(ImprintKind kind,
                                                         const std::shared_ptr<QBPDFAnnotationWidgetChoice> &widget,
                                                         const std::shared_ptr<RZImprintPageLink> &page)
    : FormFieldStandIn(kind, widget, page)
{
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
    engine->setDocument(drawingOf(engine->size(), shownTexts()));
    engine->update();
}
