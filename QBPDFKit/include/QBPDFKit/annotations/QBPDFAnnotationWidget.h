#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/QBPDFAnnotation.h>

// The kind of a form widget (widgetType).
using QBPDFWidgetType = quint8;
inline constexpr QBPDFWidgetType QBPDFWidgetTypeGeneric = 0;
inline constexpr QBPDFWidgetType QBPDFWidgetTypeText = 1;
inline constexpr QBPDFWidgetType QBPDFWidgetTypeButton = 2;
inline constexpr QBPDFWidgetType QBPDFWidgetTypeChoice = 3;
inline constexpr QBPDFWidgetType QBPDFWidgetTypeSignature = 4;

// The kind of a button widget (buttonType).
using QBPDFButtonType = quint8;
inline constexpr QBPDFButtonType QBPDFButtonTypePush = 1;
inline constexpr QBPDFButtonType QBPDFButtonTypeCheckbox = 2;
inline constexpr QBPDFButtonType QBPDFButtonTypeRadio = 3;

// One "Widget" annotation of an interactive form with the attributes of its field (type, full
// name, flags, value, default value, tooltip), read from the nearest dictionary of its /Parent
// chain that carries "FT". makeField gives the field's entries back for writing. Main thread.
class QBPDFKIT_EXPORT QBPDFAnnotationWidget : public QBPDFAnnotation
{
public:
    // Field flag masks of "Ff".
    static constexpr quint64 kReadOnly = 0x1;
    static constexpr quint64 kRequired = 0x2;
    static constexpr quint64 kNoExport = 0x4;
    static constexpr quint64 kMultiline = 0x1000;
    static constexpr quint64 kPassword = 0x2000;
    static constexpr quint64 kNoToggleToOff = 0x4000;
    static constexpr quint64 kRadio = 0x8000;
    static constexpr quint64 kPushButton = 0x10000;
    static constexpr quint64 kCombo = 0x20000;
    static constexpr quint64 kEdit = 0x40000;
    static constexpr quint64 kSort = 0x80000;
    static constexpr quint64 kMultiSelect = 0x200000;
    static constexpr quint64 kDoNotSpellCheck = 0x400000;
    static constexpr quint64 kDoNotScroll = 0x800000;
    static constexpr quint64 kComb = 0x1000000;
    static constexpr quint64 kCommitOnSelectionChange = 0x4000000;

    // A widget of the class for the field type its field inherits; none for an unknown or
    // missing field type (the annotation is then no form widget).
    static std::shared_ptr<QBPDFAnnotationWidget> annotationWithDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page);
    // The field dictionary of a widget dictionary: the nearest of the widget and its /Parent
    // chain that has "FT" (none when none has), the chain walked with a stop on loops and depth.
    static std::shared_ptr<QBPDFObjectDictionary> fieldDictionaryOf(const std::shared_ptr<QBPDFObjectDictionary> &widget);
    // The inherited field type name of a widget dictionary ("Tx", "Btn", "Ch", "Sig" …), empty without.
    static QString fieldTypeOf(const std::shared_ptr<QBPDFObjectDictionary> &widget);

    void setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary) override;
    QBPDFAnnotationType annotationType() const override { return QBPDFAnnotationTypeWidget; }
    virtual QBPDFWidgetType widgetType() const { return QBPDFWidgetTypeGeneric; }
    // The field entries of this widget: "T", "Ff", "DV", "V", "TU"; subclasses add "FT" and theirs.
    virtual QBPDFDictionaryMap makeField() const;
    // The dictionary the field attributes were read from (the widget's own or an ancestor's).
    std::shared_ptr<QBPDFObjectDictionary> fieldDictionary() const { return m_fieldDictionary; }
    std::shared_ptr<QBPDFObjectDictionary> parentDictionary() const { return m_parent; }

    QString fieldName() const { return m_fieldName; }
    // Also forgets the kept pre-edit dictionary.
    virtual void setFieldName(const QString &name);
    QBPDFObjectPtr value() const { return m_value; }
    virtual void setValue(const QBPDFObjectPtr &value) { m_value = value; }
    // The texts of the value: one for a string or name, one per such element of an array,
    // none for no value or another kind.
    QStringList valueTexts() const;
    QBPDFObjectPtr defaultValue() const { return m_defaultValue; }
    virtual void setDefaultValue(const QBPDFObjectPtr &value) { m_defaultValue = value; }
    QString tooltip() const override { return m_tooltip; }
    void setTooltip(const QString &tooltip) { m_tooltip = tooltip; }
    quint64 fieldFlags() const { return m_fieldFlags; }
    void setFieldFlags(quint64 flags) { m_fieldFlags = flags; }
    std::shared_ptr<QBPDFObjectDictionary> resources() const { return m_resources; }
    void setResources(const std::shared_ptr<QBPDFObjectDictionary> &resources) { m_resources = resources; }

    bool fieldReadOnly() const { return m_fieldFlags & kReadOnly; }
    bool required() const { return m_fieldFlags & kRequired; }
    void setRequired(bool required) { setFieldFlag(kRequired, required); }
    bool noExport() const { return m_fieldFlags & kNoExport; }
    bool noToggleToOff() const { return m_fieldFlags & kNoToggleToOff; }
    bool radioButton() const { return m_fieldFlags & kRadio; }
    void setRadioButton(bool radio) { setFieldFlag(kRadio, radio); }
    bool pushButton() const { return m_fieldFlags & kPushButton; }

    // "BG" of "MK", none without.
    std::optional<QBPDFColor> widgetFillColor() const;
    // Sets "BG" of "MK"; the generic widget keeps no background.
    virtual void setWidgetFillColor(const std::optional<QBPDFColor> &) {}
    // "BC" of "MK", none without.
    virtual std::optional<QBPDFColor> borderColor() const;
    // "W" of "BS" (1 without "W"), 0 without "BS".
    double strokeWidth() const;
    // The dash entries of "BS".
    QList<double> strokePattern() const;
    // Above 0: "BS" of the width, dashed when a dash pattern is kept; else no "BS" and no "BC"
    // in "MK". "AP" is removed either way.
    virtual void setStrokeWidth(double width);
    // "BS" rebuilt with the first 64 entries (solid for none) at the current width; "AP" removed.
    void setStrokePattern(const QList<double> &numbers);
    // The default appearance text: "DA" of the widget, else of its parent, else of the form;
    // a null string without.
    QString inheritedDefaultAppearance() const;

    // Writes the field entries of makeField into the field dictionary (the widget's own when it
    // has no field parent) and numbers the new objects of the field and the widget in the
    // document, so that the document's updated bytes carry the change.
    void storeField();

    std::shared_ptr<QBPDFAnnotation> copy() const override;

protected:
    friend class QBPDFAnnotation;
    QBPDFAnnotationWidget() = default;
    std::shared_ptr<QBPDFAnnotation> newInstance() const override;
    // A new widget dictionary << /Type /Annot /Subtype /Widget /F 4 /MK << >> >> bound to the
    // page's document.
    static std::shared_ptr<QBPDFObjectDictionary> newWidgetDictionary(const std::shared_ptr<QBPDFPage> &page);
    // A new unplaced widget dictionary << /Type /Annot /Subtype /Widget /FT type /MK << >> >>.
    static std::shared_ptr<QBPDFObjectDictionary> newFieldWidgetDictionary(const QString &fieldType);
    // A new widget of class T over a new widget dictionary, placed at `rect` on `page` and named
    // `name`, its drawing (document()) the one-page PDF `data`.
    template<typename T>
    static std::shared_ptr<T> makeDrawn(const QByteArray &data, const QRectF &rect, const QString &name,
                                        const std::shared_ptr<QBPDFPage> &page)
    {
        auto widget = make<T>(newWidgetDictionary(page), page);
        widget->placeDrawing(data, rect, name, page);
        return widget;
    }
    void setFieldFlag(quint64 mask, bool on) { m_fieldFlags = on ? m_fieldFlags | mask : m_fieldFlags & ~mask; }
    // The value of `key` in the field dictionary, else in its ancestors.
    QBPDFObjectPtr inheritedFieldEntry(const QString &key) const;
    // The value of `key` in the widget dictionary, else in its /Parent chain.
    QBPDFObjectPtr entryFromAncestors(const QString &key) const;
    // Makes `form` the normal appearance ("AP" of the dictionary and the held appearance).
    void installNormalAppearance(const std::shared_ptr<QBPDFObjectStream> &form);
    // Writes `color` as `key` of "MK" (made when missing); none removes the key.
    void setCharacteristicColor(const QString &key, const std::optional<QBPDFColor> &color);
    // Writes "BS" of `style` (none removes it), drops "AP" and, without a border, "BC".
    void writeBorderStyle(const std::shared_ptr<QBPDFObjectDictionary> &style);
    // Copies the field properties into `copy`.
    void copyFieldInto(QBPDFAnnotationWidget &copy) const;
    // Opens `data` as the drawing (none when empty or unreadable), then places and names the widget.
    void placeDrawing(const QByteArray &data, const QRectF &rect, const QString &name,
                      const std::shared_ptr<QBPDFPage> &page);

private:
    void readFieldName();

    std::shared_ptr<QBPDFObjectDictionary> m_parent;
    std::shared_ptr<QBPDFObjectDictionary> m_fieldDictionary;
    quint64 m_fieldFlags = 0;
    QString m_fieldName;
    QBPDFObjectPtr m_value;
    QBPDFObjectPtr m_defaultValue;
    QString m_tooltip;
    std::shared_ptr<QBPDFObjectDictionary> m_resources;
};
