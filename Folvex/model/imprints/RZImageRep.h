#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <memory>

class QBPDFDocument;

// A picture to place: a bitmap (with the JPEG bytes it came from, kept so that they pass
// through unchanged) or the first page of a PDF. Immutable once made; any thread.
class RZImageRep
{
public:
    // No side of a picture may have more pixels than this.
    static constexpr int kMaxPixelsPerSide = 30000;

    // A picture from file bytes (PNG, JPEG, TIFF, GIF, BMP, … or PDF); none with `error` set
    // to one message when the bytes are not a picture we can place. `fileName` only helps to
    // recognise formats by their extension. Calling thread.
    static std::shared_ptr<const RZImageRep> fromData(const QByteArray &data, QString *error,
                                                      const QString &fileName = {});
    static std::shared_ptr<const RZImageRep> fromFile(const QString &path, QString *error);
    // A bitmap one pixel a point.
    static std::shared_ptr<const RZImageRep> fromImage(const QImage &image);
    // Page 0 of `document`; none when it has no page.
    static std::shared_ptr<const RZImageRep> fromPDFDocument(const std::shared_ptr<QBPDFDocument> &document);

    bool isPDF() const { return m_document != nullptr; }
    // The size in points.
    QSizeF size() const { return m_size; }
    const QImage &image() const { return m_image; }
    // The JPEG bytes the bitmap was decoded from, when they can go into a PDF as they are.
    const QByteArray &jpegData() const { return m_jpegData; }
    int jpegComponents() const { return m_jpegComponents; }
    const std::shared_ptr<QBPDFDocument> &document() const { return m_document; }

private:
    QSizeF m_size;
    QImage m_image;
    QByteArray m_jpegData;
    int m_jpegComponents = 0;
    std::shared_ptr<QBPDFDocument> m_document;
};
