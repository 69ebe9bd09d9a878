#include "model/page/FormFieldStandIn.h"

#include "model/forms/FieldAppearance.h"
#include "model/imprints/ImprintContent.h"
#include "model/page/PaintedSteps.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include <QBPDFKit/document/QBPDFDocument.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

using namespace Qt::StringLiterals;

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
                                   const std::shared_ptr<RZImprintPageLink> &page, Publishing publishing)
    : PageObjectStandIn(kind, widget, page, publishing)
{
    // A bitmap is keyed by the drawing it shows, so one drawn from the field's value, without a
    // stored appearance, is kept too: a page of thousands of such fields is not drawn again at
    // each paint, and its bitmaps can be made off the main thread.
    capabilitiesToFill().canBeCachedForScreen = true;
}

void FormFieldStandIn::draw(RZImprintDrawing &drawing) const
{
    // The engine draws some kinds without a stored appearance itself (text fields, check
    // boxes). Drawing the field needs fonts, which only a GUI application has.
    if (!drawNormalAppearance(drawing) && !hasNormalAppearance()
        && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        drawWithoutAppearance(drawing);
}

QByteArray FormFieldStandIn::ownAppearanceData() const
{
    if (hasNormalAppearance() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    RZImprintDrawing drawing;
    drawWithoutAppearance(drawing);
    return onePagePDFOfDrawing(drawing);
}

void FormFieldStandIn::drawPainted(RZImprintDrawing &drawing, QSizeF size,
                                   const std::function<void(QPainter &)> &paint) const
{
    const QSizeF box = size.expandedTo({1, 1});
    PaintedSteps painted(box);
    {
        QPainter painter(&painted);
        paint(painter);
    }
    // From the painter's space (y down) to the appearance's form space (y up).
    const QTransform upward(1, 0, 0, -1, 0, box.height());
    QList<RZImprintDrawing::Step> steps = painted.steps();
    for (RZImprintDrawing::Step &step : steps)
        step.path = upward.map(step.path);
    content().drawAppearanceSteps(drawing, steps, QRectF(QPointF(), box));
}

bool FormFieldStandIn::hasNormalAppearance() const
{
    return FieldAppearance::hasNormal(*widget());
}

std::shared_ptr<QBPDFAnnotationWidget> FormFieldStandIn::widget() const
{
    return std::dynamic_pointer_cast<QBPDFAnnotationWidget>(pdfImprint());
}

std::optional<QVariant> FormFieldStandIn::valueOrNil() const
{
    return valueOf(*widget());
}

std::optional<QVariant> FormFieldStandIn::valueOf(const QBPDFAnnotationWidget &widget)
{
    QStringList texts = widget.valueTexts();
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

void FormFieldStandIn::showCurrentValue()
{
    takeValues(widget()->valueTexts());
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
    showValues(values, shown);
    widget()->storeField();
    // The page reports the change once for all its fields.
    publishSnapshot();
    if (const std::optional<QVariant> after = valueOrNil(); after != before) {
        if (const auto onPage = page())
            onPage->fieldChanged(*this, after.value_or(QString()));
    }
}
