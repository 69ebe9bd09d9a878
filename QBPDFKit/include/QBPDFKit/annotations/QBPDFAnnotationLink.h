#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/QBPDFAnnotation.h>

class QBPDFDestination;

// A rectangle on a page that leads to a page of the same document, a web address or another
// file, through its destination ("Dest" or the "A" action). Addresses and paths are data:
// the engine never follows them. Main thread.
class QBPDFKIT_EXPORT QBPDFAnnotationLink : public QBPDFAnnotation
{
public:
    static std::shared_ptr<QBPDFAnnotationLink> annotationWithDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page);
    // New links on `page`: to fit `destinationPage`; to a web address (written standardised,
    // dot segments resolved; empty when it cannot be read), borderless; to page 1 of a file.
    static std::shared_ptr<QBPDFAnnotationLink> annotationWithRectDestinationPage(
        const QRectF &rect, const std::shared_ptr<QBPDFPage> &destinationPage, const std::shared_ptr<QBPDFPage> &page);
    static std::shared_ptr<QBPDFAnnotationLink> annotationWithRectDestinationURL(
        const QRectF &rect, const QString &url, const std::shared_ptr<QBPDFPage> &page);
    static std::shared_ptr<QBPDFAnnotationLink> annotationWithRectDestinationFile(
        const QRectF &rect, const QString &path, const std::shared_ptr<QBPDFPage> &page);

    // The base reading, then the destination of the dictionary in its own document.
    void setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary) override;
    // The same with the destination resolved against `document` (a dictionary moved into it).
    void setAnnotDictWithDocument(const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                                  const std::shared_ptr<QBPDFDocument> &document);

    std::shared_ptr<QBPDFDestination> destination() const { return m_destination; }
    // Does not change the dictionary.
    void setDestination(const std::shared_ptr<QBPDFDestination> &destination) { m_destination = destination; }

    // The third element of "Border"; 0 when it has fewer.
    double borderWidth() const;
    void setBorderWidth(double width);

    // Derived from the destination: the address, or the 1-based page number ("Contents" of
    // the dictionary is never answered).
    QString contents() const override;
    QString tooltip() const override;
    QBPDFAnnotationType annotationType() const override { return QBPDFAnnotationTypeLink; }
    bool supportsColor() const override { return true; }
    std::shared_ptr<QBPDFAnnotation> copy() const override;

protected:
    friend class QBPDFAnnotation;
    QBPDFAnnotationLink() = default;
    std::shared_ptr<QBPDFAnnotation> newInstance() const override;

private:
    static std::shared_ptr<QBPDFAnnotationLink> initWithRect(const QRectF &rect,
                                                             const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                                                             const std::shared_ptr<QBPDFPage> &page);
    void readDestination(const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                         const std::shared_ptr<QBPDFDocument> &document);
    QString targetPageNumberText() const;

    std::shared_ptr<QBPDFDestination> m_destination;
};
