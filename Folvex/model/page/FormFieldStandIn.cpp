#include "model/page/FormFieldStandIn.h"

#include "model/page/RZPDFPage.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButton.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetChoice.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetText.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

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

void showChoice(QBPDFAnnotationWidgetChoice &choice, const QStringList &values)
{
    const QStringList shown = choice.chooseValues(values);
    choice.setDocument(drawingOf(choice.size(), shown));
    choice.update();
}

} // namespace

std::shared_ptr<QBPDFDocument> FormFieldStandIn::drawnPDF(QSizeF size, const std::function<void(QPainter &)> &draw)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(size.expandedTo({1, 1}), QPageSize::Point, {}, QPageSize::ExactMatch),
                                         QPageLayout::Portrait, {}, QPageLayout::Point));
        QPainter painter(&writer);
        draw(painter);
    }
    return QBPDFDocument::initWithData(bytes);
}

FormFieldStandIn::FormFieldStandIn(ImprintKind kind, const std::shared_ptr<QBPDFAnnotationWidget> &widget,
                                   const std::shared_ptr<RZImprintPageLink> &page)
    : PageObjectStandIn(kind, widget, page)
{
}

std::shared_ptr<QBPDFAnnotationWidget> FormFieldStandIn::widget() const
{
    return std::dynamic_pointer_cast<QBPDFAnnotationWidget>(pdfImprint());
}

std::optional<QVariant> FormFieldStandIn::valueOrNil() const
{
    const auto engineWidget = widget();
    QStringList texts = engineWidget->valueTexts();
    // A button that is off has no value, as an empty text field has none.
    if (engineWidget->widgetType() == QBPDFWidgetTypeButton)
        texts.removeAll(u"Off"_s);
    texts.removeAll(QString());
    if (texts.isEmpty())
        return std::nullopt;
    return texts.size() == 1 ? QVariant(texts.first()) : QVariant(texts);
}

bool FormFieldStandIn::required() const
{
    return widget()->required();
}

void FormFieldStandIn::resetForm()
{
    const auto engineWidget = widget();
    engineWidget->setValue(engineWidget->defaultValue());
    takeValues(engineWidget->valueTexts());
}

void FormFieldStandIn::setFieldName(const QString &name, const QString &value)
{
    // The value it holds already keeps what the field shows (its format script's text).
    if (fieldName() == name && valueOrNil().value_or(QVariant()).toString() != value)
        takeValues({value});
}

void FormFieldStandIn::setFieldName(const QString &name, const QString &value, const QString &shown)
{
    if (fieldName() == name)
        takeValues({value}, shown);
}

void FormFieldStandIn::takeValues(const QStringList &values, const std::optional<QString> &shown)
{
    const std::optional<QVariant> before = valueOrNil();
    const auto engineWidget = widget();
    if (std::dynamic_pointer_cast<QBPDFAnnotationWidgetText>(engineWidget)) {
        showText(values.value(0), shown.value_or(values.value(0)));
    } else if (const auto button = std::dynamic_pointer_cast<QBPDFAnnotationWidgetButton>(engineWidget)) {
        button->selectState(values.value(0, u"Off"_s));
    } else if (const auto choice = std::dynamic_pointer_cast<QBPDFAnnotationWidgetChoice>(engineWidget)) {
        showChoice(*choice, values);
    }
    engineWidget->storeField();
    // The page reports the change once for all its fields.
    publishSnapshot();
    if (const std::optional<QVariant> after = valueOrNil(); after != before) {
        if (const auto onPage = page())
            onPage->fieldChanged(*this, after.value_or(QString()));
    }
}
