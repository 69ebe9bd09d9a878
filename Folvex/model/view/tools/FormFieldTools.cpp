/*
 * Makes new form fields at the press point and gives them their final size on release. Each maker
 * creates an engine widget and hands it to placedField(), which wraps it in a page object; the
 * makers' fields start with no size. finish() must follow: it works out the frame from the drag or
 * from the size for a click, refreshes the shown value, and returns the text label that goes with
 * a check box or radio button. Names are generated against those in use, and glyph styles come
 * from the user defaults.
 */
#include "model/view/tools/FormFieldTools.h"

#include "model/view/tools/AnnotationTools.h"

#include "model/document/RZPDFDocument.h"
#include "model/forms/FieldNames.h"
#include "model/imprints/ImprintGeometry.h"
#include "model/imprints/ImprintKind.h"
#include "model/page/FormFieldStandIn.h"
#include "model/page/RZPDFAnnotationWidgetButton.h"
#include "model/page/RZPDFAnnotationWidgetChoice.h"
#include "model/page/RZPDFAnnotationWidgetSignature.h"
#include "model/page/RZPDFAnnotationWidgetText.h"
#include "model/page/RZPDFPage.h"
#include "platform/UserDefaults.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButtonSubmit.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetChoice.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetSignature.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetText.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/graphics/QBPDFColor.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>


#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Helvetica in black: what a new text field writes with.
const QString kTextAppearance = u"/Helv %1 Tf 0 g"_s.arg(FormFieldTools::kTextFontSize);

// PDF widgets with the same full name belong to one field and share its value, so the names of the
// whole document are considered. A page without a document offers only its own, or an empty list.
QString newName(const QString &base, const std::shared_ptr<RZPDFPage> &page)
{
    const auto document = page->document();
    return FieldNames::generate(base, document ? document->widgetNames() : page->widgetNames().value_or(QStringList()));
}

std::shared_ptr<RZPDFImprint> fieldAt(ImprintKind kind, const std::shared_ptr<QBPDFAnnotation> &widget,
                                      const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    // The frame is only the press point; finish() gives it a size.
    return FormFieldTools::placedField(kind, widget, page, QRectF(start, QSizeF(0, 0)));
}

std::shared_ptr<RZPDFImprint> choice(const std::shared_ptr<RZPDFPage> &page, QPointF start, bool combo)
{
    const auto widget = QBPDFAnnotationWidgetChoice::initChoice(newName(u"Choice"_s, page), combo, page->pdfPage());
    widget->setValue(nullptr);
    return fieldAt(ImprintKind::choiceField, widget, page, start);
}

// The glyph style a new check box or radio button takes, as last chosen in the properties panel.
quint8 styleFromDefaults(const QString &key, quint8 fallback)
{
    // Only the low byte is kept: a stored 258 gives 2. The fallback applies when nothing is
    // stored.
    return quint8(UserDefaults::standard().storedInteger(key).value_or(fallback) & 0xff);
}

// How finish() sizes one kind of field. The defaults switch the optional rules off: no side is as
// short as -1, and a default QSizeF is -1 by -1, which expandedTo() ignores.
struct Sizes
{
    // The size after a click without a drag.
    QSizeF clicked;
    // A square button with a label beside it.
    bool square = false;
    // The smallest size allowed, applied to clicked and drawn fields alike.
    QSizeF least;
    // A drawn side no longer than this takes the clicked size's side instead.
    double tooSmall = -1;
};

// Submit buttons share buttonField with check boxes and radio buttons, so only the engine widget's
// type tells them apart. Without this they would be made square and given a label.
bool isSubmit(const RZPDFImprint &field)
{
    const auto *button = dynamic_cast<const RZPDFAnnotationWidgetButton *>(&field);
    return button && std::dynamic_pointer_cast<QBPDFAnnotationWidgetButtonSubmit>(button->button());
}

Sizes sizesOf(const RZPDFImprint &field)
{
    switch (field.kind()) {
    case ImprintKind::buttonField:
        return isSubmit(field) ? Sizes{{64, 24}, false, {}, 16} : Sizes{{24, 24}, true};
    case ImprintKind::choiceField:
        return {{100, 24}};
    case ImprintKind::signatureField:
        // The least width wins over the clicked one, so a clicked signature field ends up 120 by
        // 50.
        return {{100, 50}, false, {120, 36}};
    default:
        return {{100, 50}};
    }
}

// A text object reading "Text" to the right of `button`, as high as it and reaching `reach`
// points past its right edge.
std::shared_ptr<RZPDFImprint> labelBeside(const RZPDFImprint &button, double reach)
{
    // textBox() marks its result as being created, for a drag to size; this label gets its frame
    // right here, so the mark is removed.
    const auto label = AnnotationTools::textBox(button.page(), QPointF());
    label->setBeingCreated(false);
    const QPointF p0 = button.geometry().originForControlPoint(0);
    const QPointF p2 = button.geometry().originForControlPoint(2);
    // The larger x is the right edge whichever corner comes first. The label starts kLabelGap past
    // it, so its own width is reach less that gap.
    const double right = std::max(p0.x(), p2.x());
    label->geometry().setRectControlPointsOrigin({right + FormFieldTools::kLabelGap, p0.y()}, {right + reach, p2.y()}, 0);
    label->geometry().normalizeRectangle();
    return label;
}

} // namespace

std::shared_ptr<RZPDFImprint> FormFieldTools::textField(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    return namedTextField(page, start, newName(u"TextField"_s, page));
}

// The name is used as given; textField() generates one against the names in use, and other callers
// have to choose their own.
std::shared_ptr<RZPDFImprint> FormFieldTools::namedTextField(const std::shared_ptr<RZPDFPage> &page, QPointF start,
                                                             const QString &name)
{
    const auto widget = QBPDFAnnotationWidgetText::initWithData({}, start, page->pdfPage());
    widget->setFieldName(name);
    // The DA entry is where PDF keeps a field's font, size and colour. The same string goes to the
    // dictionary and to the widget's parser, so that the two agree.
    widget->annotDict()->setObject(u"DA"_s, QBPDFMakeString(kTextAppearance));
    widget->parseDAGetFontSizeColor(kTextAppearance);
    // A thin black frame, so that the empty field shows where it is.
    widget->setStrokeWidth(1);
    widget->setBorderColor(QBPDFColor::blackColor());
    return fieldAt(ImprintKind::textField, widget, page, start);
}

std::shared_ptr<RZPDFImprint> FormFieldTools::checkBox(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    const auto widget = QBPDFAnnotationWidgetButton::initCheckbox(newName(u"Checkbox"_s, page), QRectF(start, QSizeF()),
                                                                  u"YES"_s, page->pdfPage(), true,
                                                                  styleFromDefaults(u"CheckboxStyle"_s, 0));
    widget->setValue(nullptr);
    return fieldAt(ImprintKind::buttonField, widget, page, start);
}

std::shared_ptr<RZPDFImprint> FormFieldTools::radioButton(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    // Each new radio button starts a group of its own; its export value is its name.
    const QString name = newName(u"Radio"_s, page);
    // The style falls back to 1 here, but to 0 for a check box.
    const auto widget = QBPDFAnnotationWidgetButton::initRadio(name, QRectF(start, QSizeF()), name, page->pdfPage(),
                                                               styleFromDefaults(u"RadioStyle"_s, 1));
    widget->setValue(nullptr);
    return fieldAt(ImprintKind::buttonField, widget, page, start);
}

std::shared_ptr<RZPDFImprint> FormFieldTools::comboBox(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    return choice(page, start, true);
}

std::shared_ptr<RZPDFImprint> FormFieldTools::listBox(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    return choice(page, start, false);
}

std::shared_ptr<RZPDFImprint> FormFieldTools::signatureField(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    const auto widget = QBPDFAnnotationWidgetSignature::initWithData({}, QRectF(start, QSizeF()), page->pdfPage());
    widget->setFieldName(newName(u"SignatureField"_s, page));
    return fieldAt(ImprintKind::signatureField, widget, page, start);
}

std::shared_ptr<RZPDFImprint> FormFieldTools::submitButton(const std::shared_ptr<RZPDFPage> &page, QPointF start)
{
    const QString name = newName(u"Submit"_s, page);
    const auto widget = QBPDFAnnotationWidgetButtonSubmit::initSubmit(name, name, page->pdfPage());
    widget->setValue(nullptr);
    return fieldAt(ImprintKind::buttonField, widget, page, start);
}

// The makers above arrive with an empty frame; a caller that knows the rectangle gets the field at
// that size at once.
std::shared_ptr<RZPDFImprint> FormFieldTools::placedField(ImprintKind kind, const std::shared_ptr<QBPDFAnnotation> &widget,
                                                          const std::shared_ptr<RZPDFPage> &page, const QRectF &frame)
{
    const auto field = PageObjectStandIn::standInForAnnotation(kind, widget, page);
    field->geometry().setRectControlPointsOrigin(frame.topLeft(), frame.bottomRight(), 0);
    return field;
}

QList<std::shared_ptr<RZPDFImprint>> FormFieldTools::finish(RZPDFImprint &field, bool drawn)
{
    const Sizes sizes = sizesOf(field);
    // A drag may run in any direction. Once normalized, left() is the smaller x and bottom() the
    // larger y, which the placing below depends on.
    const QRectF bounds = field.geometry().drawnBounds().normalized();
    QSizeF size = drawn ? bounds.size() : sizes.clicked;
    // What the drag drew past the square is the label's.
    const double labelReach = std::max(kLeastLabelReach, size.width() - size.height());
    // Squared only after the reach is taken, since the difference would otherwise be 0. A check
    // box drawn 80 by 20 becomes 20 by 20, and its label reaches 60 past it, or kLeastLabelReach
    // if that is more.
    if (sizes.square)
        size.setWidth(size.height());
    // Each side is judged by itself: a submit button drawn 40 by 10 becomes 40 by 24, and one
    // drawn 10 by 40 becomes 64 by 40.
    if (size.width() <= sizes.tooSmall)
        size.setWidth(sizes.clicked.width());
    if (size.height() <= sizes.tooSmall)
        size.setHeight(sizes.clicked.height());
    // A signature field drawn 50 by 60 is widened to 120 by 60.
    size = size.expandedTo(sizes.least);
    // Page space runs upward: the top edge (the press, for a click) stays where it is.
    const double top = bounds.bottom();
    // The field hangs down and to the right from its top left corner: with left 100, top 700 and a
    // size of 100 by 24, it runs from (100, 676) to (200, 700).
    field.geometry().setRectControlPointsOrigin({bounds.left(), top - size.height()}, {bounds.left() + size.width(), top}, 0);
    if (auto *formField = dynamic_cast<FormFieldStandIn *>(&field))
        formField->showCurrentValue();
    // The label is made on the button's page, so a button without a page gets none.
    if (!sizes.square || !field.page())
        return {};
    return {labelBeside(field, labelReach)};
}
