#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButton.h>

// A push button whose action (or mouse-down or mouse-up additional action) submits the form.
// Keeps the application's submit flags under "FolvexFlags" of the widget dictionary: 1 send the
// PDF itself, 2 insert the submit instruction page on save, 4 add the identity fields on save;
// other bits are kept. The target address is data only: nothing here sends anything. Main thread.
class QBPDFKIT_EXPORT QBPDFAnnotationWidgetButtonSubmit : public QBPDFAnnotationWidgetButton
{
public:
    static constexpr qint64 kXFDFFlag = 0x20;

    static std::shared_ptr<QBPDFAnnotationWidgetButtonSubmit> annotationWithDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page);

    // A new submit push button named `name` with its caption "Submit" (as localized); its
    // appearance is drawn once it has a size.
    static std::shared_ptr<QBPDFAnnotationWidgetButtonSubmit> initSubmit(const QString &name, const QString &exportValue,
                                                                         const std::shared_ptr<QBPDFPage> &page);

    void setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary) override;
    // Also writes "FolvexFlags" into the widget dictionary.
    QBPDFDictionaryMap makeField() const override;

    // "A", else "D" or "U" of "AA" by submitOnMouseDown.
    std::shared_ptr<QBPDFObjectDictionary> actionDictionary() const;
    // "Flags" of the action, 0 without one.
    qint64 flags() const override;
    // The "F" of a URL file specification of the action; a null string otherwise (logged).
    QString submitURLString() const override;
    // Replaces "A" with a SubmitForm action to `url` whose "Flags" are the current ones with
    // the XFDF bit set, stores `folvexFlags`, and reads the widget again.
    void setSubmitURLString(const QString &url, quint64 folvexFlags);
    quint64 FolvexFlags() const { return m_folvexFlags; }
    void setFolvexFlags(quint64 flags) { m_folvexFlags = flags; }
    bool submitOnMouseDown() const { return m_submitOnMouseDown; }
    void setSubmitOnMouseDown(bool onMouseDown) { m_submitOnMouseDown = onMouseDown; }
    bool isSubmitButton() const override { return true; }
    // Flips currentState between 0 and 1; the dictionary is not touched.
    bool toggleState();
    quint8 currentState() const { return m_currentState; }

protected:
    friend class QBPDFAnnotation;
    QBPDFAnnotationWidgetButtonSubmit() = default;
    std::shared_ptr<QBPDFAnnotation> newInstance() const override;

private:
    bool m_submitOnMouseDown = false;
    quint8 m_currentState = 0;
    quint64 m_folvexFlags = 0;
};
