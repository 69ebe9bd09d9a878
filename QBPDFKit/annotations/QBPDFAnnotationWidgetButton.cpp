#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButton.h>
#include "document/QBPDFDocumentDetail.h"

#include "annotations/DrawingLift.h"
#include "annotations/FieldChain.h"

#include <QBPDFKit/annotations/QBPDFAnnotationShape.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/graphics/ColorConversions.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

namespace {

const QString kOff = u"Off"_s;

const QByteArray &glyphOfStyle(quint8 style)
{
    static const QList<QByteArray> glyphs = {
        QBPDFAnnotationWidgetButtonCheckboxCheck, QBPDFAnnotationWidgetButtonCheckboxCircle,
        QBPDFAnnotationWidgetButtonCheckboxCross, QBPDFAnnotationWidgetButtonCheckboxDiamond,
        QBPDFAnnotationWidgetButtonCheckboxSquare, QBPDFAnnotationWidgetButtonCheckboxStar,
    };
    return glyphs.at(style < glyphs.size() ? style : 0);
}

// The unit square mapped onto the centred square of the smaller side.
QByteArray placement(QSizeF size)
{
    const double side = qMin(size.width(), size.height());
    const QByteArray scale = QByteArray::number(side, 'f', 2);
    return scale + " 0 0 " + scale + ' ' + QByteArray::number((size.width() - side) / 2, 'f', 2) + ' '
           + QByteArray::number((size.height() - side) / 2, 'f', 2) + " cm";
}

// The colour's red, green and blue with `decimals` decimals (0 for none), then the operator.
// Formatted without printf: a page of check boxes draws thousands of these.
QByteArray rgb(const std::optional<QBPDFColor> &color, int decimals, const char *op)
{
    const double r = color ? color->red() : 0, g = color ? color->green() : 0, b = color ? color->blue() : 0;
    return QByteArray::number(r, 'f', decimals) + ' ' + QByteArray::number(g, 'f', decimals) + ' '
           + QByteArray::number(b, 'f', decimals) + ' ' + op;
}

std::shared_ptr<QBPDFObjectDictionary> normalStates(const std::shared_ptr<QBPDFObjectDictionary> &appearance)
{
    return appearance ? appearance->dictionaryFor(u"N"_s) : nullptr;
}

QStringList keysOf(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    return dictionary ? dictionary->dictionaryValue().keys() : QStringList();
}

}

std::shared_ptr<QBPDFAnnotationWidgetButton> QBPDFAnnotationWidgetButton::annotationWithDictionary(
    const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page)
{
    return make<QBPDFAnnotationWidgetButton>(dictionary, page);
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationWidgetButton::newInstance() const
{
    return std::shared_ptr<QBPDFAnnotation>(new QBPDFAnnotationWidgetButton);
}

std::shared_ptr<QBPDFAnnotationWidgetButton> QBPDFAnnotationWidgetButton::newButton(
    const QString &name, const QRectF &frame, const QString &exportValue, const std::shared_ptr<QBPDFPage> &page,
    quint64 flags, bool hasBorder, quint8 style)
{
    const auto document = page ? page->document() : nullptr;
    const auto dictionary = QBPDFMakeDictionaryWithDocument(
        {{u"Type"_s, QBPDFMakeName(u"Annot"_s)}, {u"Subtype"_s, QBPDFMakeName(u"Widget"_s)}, {u"F"_s, QBPDFMakeInteger(4)}},
        qbpdf::objectHolder(document));
    auto button = make<QBPDFAnnotationWidgetButton>(dictionary, page);
    button->setFieldFlags(flags);
    button->m_hasBorder = hasBorder;
    button->m_appearanceStyle = style;
    button->setFieldName(name);
    button->setValue(QBPDFMakeName(kOff));
    button->m_exportValue = exportValue;
    button->setLocation(frame.topLeft());
    button->setSize(frame.size());
    return button;
}

std::shared_ptr<QBPDFAnnotationWidgetButton> QBPDFAnnotationWidgetButton::initCheckbox(
    const QString &name, const QRectF &frame, const QString &exportValue, const std::shared_ptr<QBPDFPage> &page,
    bool hasBorder, quint8 style)
{
    return newButton(name, frame, exportValue, page, 0, hasBorder, style);
}

std::shared_ptr<QBPDFAnnotationWidgetButton> QBPDFAnnotationWidgetButton::initRadio(
    const QString &name, const QRectF &frame, const QString &exportValue, const std::shared_ptr<QBPDFPage> &page,
    quint8 style)
{
    return newButton(name, frame, exportValue, page, kRadio, true, style);
}

// The field entries stay in the widget dictionary too: the whole-document writer that would
// rebuild them from the properties does not exist yet, and dropping them would lose the field.
void QBPDFAnnotationWidgetButton::setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    QBPDFAnnotationWidget::setAnnotDict(dictionary);
    const auto widget = annotDict();
    if (!widget)
        return;
    const auto appearanceDictionary = widget->dictionaryFor(u"AP"_s);
    if (const auto states = normalStates(appearanceDictionary); states && !appearance()) {
        const QStringList names = keysOf(states);
        for (const QString &state : names)
            if (state != kOff) {
                m_exportValue = state;
                break;
            }
        setAppearance(appearanceDictionary);
    }
    auto defaults = parentDictionary() ? parentDictionary()->dictionaryFor(u"DR"_s) : widget->dictionaryFor(u"DR"_s);
    if (!defaults && pdfDocument() && pdfDocument()->rootObject())
        if (const auto form = pdfDocument()->rootObject()->dictionaryFor(u"AcroForm"_s))
            defaults = form->dictionaryFor(u"DR"_s);
    setResources(defaults);
    m_hasBorder = strokeWidth() > 0;
    const auto characteristics = widget->dictionaryFor(u"MK"_s);
    const QString title = characteristics ? qbpdf::fieldText(characteristics->object(u"CA"_s)) : QString();
    if (!title.isEmpty()) {
        if (const qsizetype index = stylesArray().indexOf(title); index >= 0)
            m_appearanceStyle = quint8(index);
    } else {
        m_appearanceStyle = radioButton() ? Circle : Check;
    }
}

QBPDFButtonType QBPDFAnnotationWidgetButton::buttonType() const
{
    if (radioButton())
        return QBPDFButtonTypeRadio;
    return pushButton() ? QBPDFButtonTypePush : QBPDFButtonTypeCheckbox;
}

QBPDFDictionaryMap QBPDFAnnotationWidgetButton::makeField() const
{
    QBPDFDictionaryMap field = QBPDFAnnotationWidget::makeField();
    field.insert(u"FT"_s, QBPDFMakeName(u"Btn"_s));
    return field;
}

const QStringList &QBPDFAnnotationWidgetButton::stylesArray()
{
    static const QStringList styles = {u"4"_s, u"l"_s, u"8"_s, u"u"_s, u"n"_s, u"H"_s};
    return styles;
}

void QBPDFAnnotationWidgetButton::clearAppearance()
{
    setAppearance(nullptr);
    setResources(nullptr);
}

void QBPDFAnnotationWidgetButton::setAppearanceStyle(quint8 style)
{
    m_appearanceStyle = style;
    clearAppearance();
    regenerate();
}

void QBPDFAnnotationWidgetButton::setExportValue(const QString &exportValue)
{
    m_exportValue = exportValue;
    clearAppearance();
    regenerate();
}

void QBPDFAnnotationWidgetButton::setSize(QSizeF size)
{
    if (size == this->size())
        return;
    QBPDFAnnotationWidget::setSize(size);
    clearAppearance();
    regenerate();
}

// "MK" is made when missing, so the colour reaches the regenerated appearance.
void QBPDFAnnotationWidgetButton::setBorderColor(const std::optional<QBPDFColor> &color)
{
    clearAppearance();
    setCharacteristicColor(u"BC"_s, color);
    regenerate();
}

void QBPDFAnnotationWidgetButton::setWidgetFillColor(const std::optional<QBPDFColor> &color)
{
    clearAppearance();
    setCharacteristicColor(u"BG"_s, color);
    regenerate();
}

void QBPDFAnnotationWidgetButton::setHasBorder(bool hasBorder)
{
    m_hasBorder = hasBorder;
    clearAppearance();
    setStrokeWidth(hasBorder ? 1.0 : 0.0);
    regenerate();
}

void QBPDFAnnotationWidgetButton::setStrokeWidth(double width)
{
    writeBorderStyle(width > 0 ? QBPDFAnnotationShape::makeBorderStyleDict(u"S"_s, width, {}) : nullptr);
}

QString QBPDFAnnotationWidgetButton::title() const
{
    const auto characteristics = annotDict() ? annotDict()->dictionaryFor(u"MK"_s) : nullptr;
    const QString caption = characteristics ? qbpdf::fieldText(characteristics->object(u"CA"_s)) : QString();
    return caption.isEmpty() ? m_storedTitle : caption;
}

void QBPDFAnnotationWidgetButton::setTitle(const QString &title)
{
    const auto old = annotDict()->dictionaryFor(u"MK"_s);
    QBPDFDictionaryMap characteristics = old ? old->dictionaryValue() : QBPDFDictionaryMap();
    if (isSubmitButton())
        characteristics.remove(u"CA"_s);
    else
        characteristics.insert(u"CA"_s, QBPDFMakeStringWithDocument(title, annotDict()->holder()));
    m_storedTitle = title;
    annotDict()->setObject(u"MK"_s, QBPDFMakeDictionaryWithDocument(characteristics, annotDict()->holder()));
    regenerate();
}

QStringList QBPDFAnnotationWidgetButton::stateNames() const
{
    const auto appearanceDictionary = appearance() ? appearance() : annotDict()->dictionaryFor(u"AP"_s);
    QStringList names = keysOf(normalStates(appearanceDictionary));
    if (names.size() == 1 && appearanceDictionary)
        names = keysOf(appearanceDictionary->dictionaryFor(u"D"_s));
    return names;
}

bool QBPDFAnnotationWidgetButton::toggleState()
{
    const QStringList names = stateNames();
    if (names.size() < 2)
        return false;
    const QString current = qbpdf::fieldText(annotDict()->object(u"AS"_s));
    const QString next = names.indexOf(current) == 0 ? names.at(1) : names.at(0);
    setValue(QBPDFMakeName(next));
    annotDict()->setObject(u"AS"_s, QBPDFMakeName(next));
    dropButtonPDF();
    return true;
}

void QBPDFAnnotationWidgetButton::setFieldValue(const QString &value)
{
    if (parentDictionary())
        parentDictionary()->setObject(u"V"_s, QBPDFMakeName(value));
}

void QBPDFAnnotationWidgetButton::selectState(const QString &state)
{
    setValue(QBPDFMakeName(state));
    const bool known = state != kOff && stateNames().contains(state);
    annotDict()->setObject(u"AS"_s, QBPDFMakeName(known ? state : kOff));
    dropButtonPDF();
}

QByteArray QBPDFAnnotationWidgetButton::checkboxAppearanceData(QSizeF size, bool checked,
                                                               const std::optional<QBPDFColor> &border,
                                                               const std::optional<QBPDFColor> &fill,
                                                               const std::optional<QBPDFColor> &text, quint8 style,
                                                               bool hasBorder)
{
    const int decimals = 2;
    return placement(size) + ' ' + rgb(fill, decimals, "rg") + ' '
           + (fill ? QBPDFAnnotationWidgetButtonSquareBoxFill : QByteArray()) + ' ' + rgb(text, decimals, "rg") + ' '
           + rgb(text, decimals, "RG") + ' ' + (checked ? glyphOfStyle(style) : QByteArray()) + ' '
           + rgb(border, decimals, "rg") + ' ' + (hasBorder ? QBPDFAnnotationWidgetButtonSquareBox : QByteArray());
}

QByteArray QBPDFAnnotationWidgetButton::radioAppearanceData(QSizeF size, bool checked,
                                                            const std::optional<QBPDFColor> &border,
                                                            const std::optional<QBPDFColor> &fill,
                                                            const std::optional<QBPDFColor> &text, quint8 style,
                                                            bool hasBorder)
{
    if (style != Circle)
        return checkboxAppearanceData(size, checked, border, fill, text, style, hasBorder);
    const int decimals = 6;
    return placement(size) + ' ' + rgb(fill, decimals, "rg") + ' '
           + (fill ? QBPDFAnnotationWidgetButtonRoundBoxFill : QByteArray()) + ' ' + rgb(text, decimals, "rg") + ' '
           + rgb(text, decimals, "RG") + ' ' + (checked ? QBPDFAnnotationWidgetButtonRadioCheck : QByteArray()) + ' '
           + rgb(border, decimals, "rg") + ' ' + QBPDFAnnotationWidgetButtonRoundBox;
}

void QBPDFAnnotationWidgetButton::regenerate()
{
    const QSizeF frame = size();
    if (m_exportValue.isEmpty() || frame.width() == 0 || frame.height() == 0 || !annotDict())
        return;
    dropButtonPDF();
    if (buttonType() == QBPDFButtonTypePush) {
        regeneratePushButton();
        return;
    }
    // A kept appearance stays until restyling.
    if (appearance())
        return;
    const auto border = borderColor(), fill = widgetFillColor();
    const auto text = border.value_or(QBPDFColor::blackColor());
    const auto data = buttonType() == QBPDFButtonTypeRadio ? &radioAppearanceData : &checkboxAppearanceData;
    // The frame glyph is always drawn, in the border colour.
    setupWithData(data(frame, false, border, fill, text, m_appearanceStyle, true),
                  data(frame, true, border, fill, text, m_appearanceStyle, true));
}

void QBPDFAnnotationWidgetButton::setupWithData(const QByteArray &offData, const QByteArray &onData)
{
    const QRectF box(QPointF(0, 0), size());
    setupWithStreams(qbpdf::makeFormXObject(offData, box, QTransform(), {}),
                     qbpdf::makeFormXObject(onData, box, QTransform(), {}));
}

void QBPDFAnnotationWidgetButton::setupWithStreams(const std::shared_ptr<QBPDFObjectStream> &offStream,
                                                   const std::shared_ptr<QBPDFObjectStream> &onStream)
{
    m_onStream = onStream;
    m_offStream = offStream;
    const auto states = QBPDFMakeDictionary({{m_exportValue, QBPDFMakeReference(onStream)},
                                             {kOff, QBPDFMakeReference(offStream)}});
    const auto widget = annotDict();
    const auto oldCharacteristics = widget->dictionaryFor(u"MK"_s);
    QBPDFDictionaryMap characteristics = oldCharacteristics ? oldCharacteristics->dictionaryValue() : QBPDFDictionaryMap();
    if (const auto border = borderColor())
        characteristics.insert(u"BC"_s, qbpdf::objectArrayFromColor(*border));
    if (const auto fill = widgetFillColor())
        characteristics.insert(u"BG"_s, qbpdf::objectArrayFromColor(*fill));
    // A push button's caption is its title, not a glyph character.
    const QString caption = buttonType() == QBPDFButtonTypePush ? title() : titleOfStyle();
    if (!isSubmitButton() && !caption.isEmpty())
        characteristics.insert(u"CA"_s, QBPDFMakeString(caption));
    const QString current = value() ? qbpdf::fieldText(value()) : QString();
    widget->setObject(u"AS"_s, QBPDFMakeName(!current.isEmpty() && current == m_exportValue ? current : kOff));
    widget->setObject(u"F"_s, QBPDFMakeInteger(4));
    widget->setObject(u"MK"_s, QBPDFMakeDictionary(characteristics));
    writeRect();
    widget->setObject(u"AP"_s, QBPDFMakeDictionary({{u"N"_s, states}}));
    widget->setObject(u"Type"_s, QBPDFMakeName(u"Annot"_s));
    widget->setObject(u"Subtype"_s, QBPDFMakeName(u"Widget"_s));
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationWidgetButton::copy() const
{
    auto copied = std::static_pointer_cast<QBPDFAnnotationWidgetButton>(QBPDFAnnotationWidget::copy());
    copied->m_appearanceStyle = m_appearanceStyle;
    // Through the setters, so that the copy draws appearances of its own in the copied style.
    copied->setExportValue(m_exportValue);
    copied->setWidgetFillColor(widgetFillColor());
    copied->setBorderColor(borderColor());
    copied->setHasBorder(m_hasBorder);
    return copied;
}
