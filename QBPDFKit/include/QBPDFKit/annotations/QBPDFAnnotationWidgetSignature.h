#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>

#include <functional>

class QBPDFDigitalSignature;
class QPainter;

// A "Sig" field widget. Its value is the signature dictionary (written as a reference); its
// visible appearance is layered from the application's drawing (document()): a top form draws
// "FRM", which draws the blank background "n0" and the signature layer "n2" holding the
// drawing. A field read with a value carries that value's signature model (digitalSignature).
// Signing itself is the signature model's business. Main thread.
class QBPDFKIT_EXPORT QBPDFAnnotationWidgetSignature : public QBPDFAnnotationWidget
{
public:
    static std::shared_ptr<QBPDFAnnotationWidgetSignature> annotationWithDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page);
    // A new signature widget << /Type /Annot /Subtype /Widget /FT /Sig /MK << >> >> on no page.
    static std::shared_ptr<QBPDFAnnotationWidgetSignature> init();
    // A new signature widget over `rect` on `page`, named "Signature1", "Signature2", … in this
    // process, its drawing the one-page PDF `data` (none when empty or unreadable).
    static std::shared_ptr<QBPDFAnnotationWidgetSignature> initWithData(const QByteArray &data, const QRectF &rect,
                                                                       const std::shared_ptr<QBPDFPage> &page);

    // Also reads the signature of the value ("V" of the widget, else of its parent).
    void setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary) override;
    QBPDFWidgetType widgetType() const override { return QBPDFWidgetTypeSignature; }
    QBPDFDictionaryMap makeField() const override;

    std::shared_ptr<QBPDFDigitalSignature> digitalSignature() const { return m_digitalSignature; }
    void setDigitalSignature(const std::shared_ptr<QBPDFDigitalSignature> &signature) { m_digitalSignature = signature; }

    // Draws the visible signature: `draw` paints in the widget's rectangle with the origin at
    // its top-left corner and y growing downward; the drawing becomes document() and the
    // appearance is rebuilt. No `draw` drops the drawing and removes the appearance.
    void renderSignatureAppearance(const std::function<void(QPainter &)> &draw);

    // Rebuilds the appearance from page 1 of document(); without a drawing (or with an empty
    // one) the appearance is removed.
    void update();
    // Writes the four forms and "AP" for `content` (none removes "AP") with the resources it
    // uses (XObject, ExtGState, … entries).
    void updateAppearance(const std::optional<QByteArray> &content, const QBPDFDictionaryMap &resources);
    // References of the inner forms and the copied drawing resources of the last update.
    const QBPDFArrayList &subobjects() const { return m_subs; }

protected:
    friend class QBPDFAnnotation;
    QBPDFAnnotationWidgetSignature() = default;
    std::shared_ptr<QBPDFAnnotation> newInstance() const override;

private:
    QBPDFArrayList m_subs;
    std::shared_ptr<QBPDFDigitalSignature> m_digitalSignature;
};
