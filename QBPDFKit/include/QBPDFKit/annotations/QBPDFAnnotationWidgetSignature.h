#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>

// A "Sig" field widget. Its value is the signature dictionary (written as a reference); its
// visible appearance is layered from the application's drawing (document()): a top form draws
// "FRM", which draws the blank background "n0" and the signature layer "n2" holding the
// drawing. Signing itself is the signature model's business. Main thread.
class QBPDFKIT_EXPORT QBPDFAnnotationWidgetSignature : public QBPDFAnnotationWidget
{
public:
    static std::shared_ptr<QBPDFAnnotationWidgetSignature> annotationWithDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page);
    // A new signature widget over `rect`, named "Signature1", "Signature2", … in this process.
    static std::shared_ptr<QBPDFAnnotationWidgetSignature> initWithRect(const QRectF &rect,
                                                                       const std::shared_ptr<QBPDFPage> &page);

    QBPDFWidgetType widgetType() const override { return QBPDFWidgetTypeSignature; }
    QBPDFDictionaryMap makeField() const override;

    // Rebuilds the appearance from page 1 of document(); without a drawing (or with an empty
    // one) the appearance is removed.
    void update();
    // Writes the four forms and "AP" for `content` (none removes "AP") with the used XObjects.
    void updateAppearance(const std::optional<QByteArray> &content, const QBPDFDictionaryMap &xobjects);
    // References of the inner forms and the copied drawing resources of the last update.
    const QBPDFArrayList &subobjects() const { return m_subs; }

protected:
    friend class QBPDFAnnotation;
    QBPDFAnnotationWidgetSignature() = default;
    std::shared_ptr<QBPDFAnnotation> newInstance() const override;

private:
    QBPDFArrayList m_subs;
};
