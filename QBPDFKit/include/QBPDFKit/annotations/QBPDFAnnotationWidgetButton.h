#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>

#include <QStringList>

class QPainter;

// Glyphs of check boxes and radio buttons, content drawing in the unit square.
inline const QByteArray QBPDFAnnotationWidgetButtonSquareBox = "0 0 1 1 re 0 1 m 0.064 0.936 0.872 -0.872 re f";
inline const QByteArray QBPDFAnnotationWidgetButtonSquareBoxFill = "0.064 0.064 0.872 0.872 re f";
inline const QByteArray QBPDFAnnotationWidgetButtonRoundBox =
    "q 1 0 0 1 0.5 0.0615 cm 0 0 m -0.242 0 -0.438 0.196 -0.438 0.438 c -0.438 0.681 -0.242 0.877 0 0.877 c 0.242 0.877 "
    "0.438 0.681 0.438 0.438 c 0.438 0.196 0.242 0 0 0 c 0 0.938 m -0.276 0.938 -0.5 0.715 -0.5 0.438 c -0.5 0.162 -0.276 "
    "-0.062 0 -0.062 c 0.276 -0.062 0.5 0.162 0.5 0.438 c 0.5 0.715 0.276 0.938 0 0.938 c f Q";
inline const QByteArray QBPDFAnnotationWidgetButtonRoundBoxFill =
    "q 1 0 0 1 0.5 0.0615 cm 0 0 m -0.242 0 -0.438 0.196 -0.438 0.438 c -0.438 0.681 -0.242 0.877 0 0.877 c 0.242 0.877 "
    "0.438 0.681 0.438 0.438 c 0.438 0.196 0.242 0 0 0 c f Q";
inline const QByteArray QBPDFAnnotationWidgetButtonRadioCheck =
    "q 1 0 0 1 0.5 0.25 cm 0 0 m -0.138 0 -0.25 0.112 -0.25 0.25 c -0.25 0.388 -0.138 0.5 0 0.5 c 0.138 0.5 0.25 0.388 "
    "0.25 0.25 c 0.25 0.112 0.138 0 0 0 c f Q";
inline const QByteArray QBPDFAnnotationWidgetButtonCheckboxCircle =
    "q 1 0 0 1 0.5 0.1846 cm 0 0 m -0.174 0 -0.315 0.142 -0.315 0.315 c -0.315 0.489 -0.174 0.631 0 0.631 c 0.174 0.631 "
    "0.315 0.489 0.315 0.315 c 0.315 0.142 0.174 0 0 0 c f Q";
inline const QByteArray QBPDFAnnotationWidgetButtonCheckboxCross =
    "q 1 0 0 1 0.0882 0.8676 cm 0 0 m 0.779 -0.779 l 0.824 -0.734 l 0.045 0.044 l h f Q q 1 0 0 1 0.0882 0.1332 cm 0 0 m "
    "0.045 -0.045 l 0.824 0.734 l 0.779 0.779 l h f Q";
inline const QByteArray QBPDFAnnotationWidgetButtonCheckboxDiamond =
    "q 1 0 0 1 0.1503 0.5004 cm 0 0 m 0.35 -0.35 l 0.699 0 l 0.35 0.349 l h f Q";
inline const QByteArray QBPDFAnnotationWidgetButtonCheckboxSquare = "0.25 0.25 0.5 0.5 re f";
inline const QByteArray QBPDFAnnotationWidgetButtonCheckboxStar =
    "q 1 0 0 1 0.4167 0.594 cm 0 0 m -0.266 0 l -0.05 -0.158 l -0.133 -0.412 l 0.084 -0.255 l 0.3 -0.412 l 0.217 -0.158 l "
    "0.433 0 l 0.167 0 l 0.084 0.254 l h f Q";
// Clipped to the unit square; both of its "q" are closed, so nothing drawn after it is clipped.
inline const QByteArray QBPDFAnnotationWidgetButtonCheckboxCheck =
    "q 0 1 1 -1 re W n q 1 0 0 1 0.8799 0.8999 cm 0 0 m 0.06 -0.06 l -0.58 -0.8 l -0.62 -0.8 l -0.78 -0.49 l "
    "-0.71 -0.43 l -0.59 -0.62 l h f Q Q";

// A "Btn" field widget: push button, check box or radio button. Keeps the on-state name (the
// export value), toggles the state and generates check-box and radio appearances from the
// glyphs above; a button read from a file keeps the file's appearance until it is restyled.
// Main thread.
class QBPDFKIT_EXPORT QBPDFAnnotationWidgetButton : public QBPDFAnnotationWidget
{
public:
    // Glyph styles (appearanceStyle), in the order of stylesArray.
    enum Style : quint8 { Check = 0, Circle, Cross, Diamond, Square, Star };

    static std::shared_ptr<QBPDFAnnotationWidgetButton> annotationWithDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page);
    // New check boxes and radio buttons; the appearance is made once the frame has both sides.
    static std::shared_ptr<QBPDFAnnotationWidgetButton> initCheckbox(const QString &name, const QRectF &frame,
                                                                    const QString &exportValue,
                                                                    const std::shared_ptr<QBPDFPage> &page,
                                                                    bool hasBorder, quint8 style = Check);
    static std::shared_ptr<QBPDFAnnotationWidgetButton> initRadio(const QString &name, const QRectF &frame,
                                                                 const QString &exportValue,
                                                                 const std::shared_ptr<QBPDFPage> &page,
                                                                 quint8 style = Circle);

    void setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary) override;
    void takeTurnedRecord() override;
    QBPDFWidgetType widgetType() const override { return QBPDFWidgetTypeButton; }
    QBPDFButtonType buttonType() const;
    QBPDFDictionaryMap makeField() const override;

    // The captions of the six styles ("MK" "CA"), and that of appearanceStyle.
    static const QStringList &stylesArray();
    QString titleOfStyle() const { return stylesArray().value(m_appearanceStyle); }
    quint8 appearanceStyle() const { return m_appearanceStyle; }
    void setAppearanceStyle(quint8 style);
    bool hasBorder() const { return m_hasBorder; }
    QString exportValue() const { return m_exportValue; }
    void setExportValue(const QString &exportValue);
    void setSize(QSizeF size) override;
    void setBorderColor(const std::optional<QBPDFColor> &color);
    // Restyles with "BG" of "MK" (none removes it).
    void setWidgetFillColor(const std::optional<QBPDFColor> &color) override;
    // The border colour, else black.
    QBPDFColor textColor() const { return borderColor().value_or(QBPDFColor::blackColor()); }
    void setHasBorder(bool hasBorder);
    // Above 0: a solid "BS" of the width; else no "BS" and no "BC". "AP" is removed.
    void setStrokeWidth(double width) override;
    // The caption: "CA" of "MK" when not empty, else the stored title. Setting it writes "CA"
    // (not for a submit button) and redraws a push button.
    QString title() const;
    void setTitle(const QString &title);

    // The appearance streams made last for the on and off states.
    std::shared_ptr<QBPDFObjectStream> onStream() const { return m_onStream; }
    std::shared_ptr<QBPDFObjectStream> offStream() const { return m_offStream; }
    void setOnStream(const std::shared_ptr<QBPDFObjectStream> &stream) { m_onStream = stream; }
    void setOffStream(const std::shared_ptr<QBPDFObjectStream> &stream) { m_offStream = stream; }

    // One-page PDF data of the current state's normal appearance at the widget's size, kept
    // until the state or appearance changes; empty without one.
    QByteArray pdfDataForButton();
    // One-page PDF data of `stream` on a page of `mediaBox`'s size.
    static QByteArray pdfDataForAppearanceStream(const std::shared_ptr<QBPDFObjectStream> &stream,
                                                 const QRectF &mediaBox);
    // A checked check box or radio button icon of `size`, black with a frame; empty for a
    // push button.
    static QByteArray PDFDataOfAppearanceForIconOfSize(QSizeF size, QBPDFButtonType buttonType);

    // Push buttons. draw paints the rounded button with its caption ("Submit" without one)
    // into `painter` at the widget's size (y down); pdfDataForState is that drawing as a
    // one-page PDF; update makes the normal appearance from page 1 of such a drawing;
    // submitAppearanceData draws the released button, installs it and answers its content.
    void draw(QPainter &painter, bool pressed) const;
    QByteArray pdfDataForState(bool pressed) const;
    bool update(const std::shared_ptr<QBPDFDocument> &drawing);
    QByteArray submitAppearanceData();

    // The button's action: "A", else "D" of "AA".
    std::shared_ptr<QBPDFObjectDictionary> actionDict() const;
    // "Flags" of the action, 0 without one.
    virtual qint64 flags() const;
    // The URL of a SubmitForm action's URL file specification; a null string otherwise (a
    // specification of another file system is logged).
    virtual QString submitURLString() const;
    virtual bool isSubmitButton() const { return !submitURLString().isNull(); }

    // The state names of the normal appearance ("D" when "N" names only one).
    QStringList stateNames() const;
    // Switches to the other state; false when the appearance names no states.
    bool toggleState();
    // The value of a button group, kept on the parent field; nothing without a parent.
    void setFieldValue(const QString &value);
    // Sets the value to the name `state` and "AS" to it when it is one of this widget's
    // states, else to "Off" (a radio button of the group that is not chosen).
    void selectState(const QString &state);

    // The appearance streams of a check box and a radio button of `size` (bytes of content).
    static QByteArray checkboxAppearanceData(QSizeF size, bool checked, const std::optional<QBPDFColor> &border,
                                             const std::optional<QBPDFColor> &fill, const std::optional<QBPDFColor> &text,
                                             quint8 style, bool hasBorder);
    static QByteArray radioAppearanceData(QSizeF size, bool checked, const std::optional<QBPDFColor> &border,
                                          const std::optional<QBPDFColor> &fill, const std::optional<QBPDFColor> &text,
                                          quint8 style, bool hasBorder);
    // Regenerates the on and off appearances of a check box or radio button (not of one that
    // keeps an appearance); nothing without a name or with an empty frame.
    void regenerate();

    std::shared_ptr<QBPDFAnnotation> copy() const override;

protected:
    friend class QBPDFAnnotation;
    QBPDFAnnotationWidgetButton() = default;
    std::shared_ptr<QBPDFAnnotation> newInstance() const override;
    // The URL of `action`'s "F" when it is a URL file specification (logged otherwise).
    static QString submitURLOf(const std::shared_ptr<QBPDFObjectDictionary> &action);

private:
    static std::shared_ptr<QBPDFAnnotationWidgetButton> newButton(const QString &name, const QRectF &frame,
                                                                 const QString &exportValue,
                                                                 const std::shared_ptr<QBPDFPage> &page, quint64 flags,
                                                                 bool hasBorder, quint8 style);
    void setupWithData(const QByteArray &offData, const QByteArray &onData);
    void setupWithStreams(const std::shared_ptr<QBPDFObjectStream> &offStream,
                          const std::shared_ptr<QBPDFObjectStream> &onStream);
    // A push button's released drawing as its on and off appearance.
    void regeneratePushButton();
    void clearAppearance();
    void dropButtonPDF();

    std::shared_ptr<QBPDFObjectStream> m_onStream;
    std::shared_ptr<QBPDFObjectStream> m_offStream;
    QByteArray m_lastPDFData;
    QString m_storedTitle;
    QString m_exportValue;
    bool m_hasBorder = false;
    quint8 m_appearanceStyle = Check;
};
