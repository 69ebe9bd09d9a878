#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/QBPDFAnnotation.h>

// The window in which a viewer shows the text of another annotation, its parent. The parent
// owns its pop-up; the pop-up holds its parent weakly. Main thread.
class QBPDFKIT_EXPORT QBPDFAnnotationPopup : public QBPDFAnnotation
{
public:
    static std::shared_ptr<QBPDFAnnotationPopup> annotationWithDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page);
    // A new pop-up of the rectangle, flags ("F") and open state on `page`, linked to `parent`.
    static std::shared_ptr<QBPDFAnnotationPopup> annotationWithRect(const QRectF &rect, quint32 flags, bool open,
                                                                    const std::shared_ptr<QBPDFPage> &page,
                                                                    const std::shared_ptr<QBPDFAnnotation> &parent);

    // The parent, or none once it is gone (the dictionary keeps its "Parent").
    std::shared_ptr<QBPDFAnnotation> parent() const { return m_parent.lock(); }
    // Links both ways: "Parent" here and the parent's pop-up; none removes "Parent" only.
    void setParent(const std::shared_ptr<QBPDFAnnotation> &parent);
    // A pop-up has no pop-up: logged, nothing linked.
    void setPopup(const std::shared_ptr<QBPDFAnnotationPopup> &popup) override;
    bool isOpen() const;
    void setOpen(bool open);

    QBPDFAnnotationType annotationType() const override { return QBPDFAnnotationTypePopup; }
    // The base copy holding the same parent; the parent is not told.
    std::shared_ptr<QBPDFAnnotation> copy() const override;

protected:
    friend class QBPDFAnnotation;
    QBPDFAnnotationPopup() = default;
    std::shared_ptr<QBPDFAnnotation> newInstance() const override;

private:
    std::weak_ptr<QBPDFAnnotation> m_parent;
    // The dictionary keeps its "Parent" weakly: this keeps the reference alive with the pop-up.
    QBPDFObjectPtr m_parentReference;
};
