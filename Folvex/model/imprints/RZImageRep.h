#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <memory>

class QBPDFDocument;

// A picture to place, held as the first page of a PDF: a PDF file's own, or the one-page PDF
// that picture import makes of a bitmap (pixels kept losslessly, JPEG bytes unchanged).
// Immutable once made; reading from several threads is safe.
class RZImageRep
{
public:
    // A picture from file bytes (any format picture import reads, or PDF); none with `error` set
    // to the one message to show when the bytes cannot be placed. `fileName` only helps to
    // recognise formats by their extension. Main thread (picture import's decoding limit).
    static std::shared_ptr<const RZImageRep> fromData(const QByteArray &data, QString *error,
                                                      const QString &fileName = {});
    static std::shared_ptr<const RZImageRep> fromFile(const QString &path, QString *error);
    // A bitmap, one pixel a point.
    static std::shared_ptr<const RZImageRep> fromImage(const QImage &image);
    // Page 0 of `document`; none when it has no page.
    static std::shared_ptr<const RZImageRep> fromPDFDocument(const std::shared_ptr<QBPDFDocument> &document);

    // The size in points.
    QSizeF size() const { return m_size; }
    const std::shared_ptr<QBPDFDocument> &document() const { return m_document; }

private:
    QSizeF m_size;
    std::shared_ptr<QBPDFDocument> m_document;
};
