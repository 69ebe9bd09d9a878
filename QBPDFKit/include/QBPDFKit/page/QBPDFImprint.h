#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QVariant>
#include <memory>
#include <optional>

class QBPDFDocument;

// A page object ("imprint"): a one-page PDF of its own, opened as a document, placed on a page
// with the media box origin of its page at `location` (page space), with its size, an extra
// transform and the application's property dictionary. The application's stored page objects
// are imprints of kind 1; annotations (QBPDFAnnotation) derive from this class and are kind 2,
// so a page keeps both in one list (QBPDFPage::imprints). Saving stores the stored page objects
// again. Colour properties are QBPDFColor values inside the QVariant.
class QBPDFKIT_EXPORT QBPDFImprint
{
public:
    // The one property the engine itself knows: the local file an image object was made from.
    static constexpr const char *kFileNameKey = "filename";

    QBPDFImprint(std::shared_ptr<QBPDFDocument> document, QPointF location)
        : m_document(std::move(document)), m_location(location)
    {
    }
    virtual ~QBPDFImprint() = default;

    // An imprint of the one-page PDF `data`, opened as a new document (none when it does not
    // open), at `location`, with the identity matrix, size (0, 0) and no property dictionary.
    static std::shared_ptr<QBPDFImprint> imprintWithData(const QByteArray &data, QPointF location);
    // A new imprint with the same place, transform, size and (shared) document and a copy of
    // the properties; flatten and the watermark state start cleared. An annotation answers a
    // copy of itself (QBPDFAnnotation::copy).
    std::shared_ptr<QBPDFImprint> copy() const { return copyImprint(); }

    // Stored page objects are kind 1, annotations kind 2.
    virtual quint8 imprintType() const { return 1; }
    // Origin location(), size size().
    QRectF rect() const { return QRectF(m_location, m_size); }
    virtual bool flagPrint() const { return true; }

    std::shared_ptr<QBPDFDocument> document() const { return m_document; }
    void setDocument(const std::shared_ptr<QBPDFDocument> &document) { m_document = document; }
    QPointF location() const { return m_location; }
    virtual void setLocation(QPointF location) { m_location = location; }
    virtual QTransform matrix() const { return m_matrix; }
    void setMatrix(const QTransform &matrix) { m_matrix = matrix; }
    QSizeF size() const { return m_size; }
    virtual void setSize(QSizeF size) { m_size = size; }

    // The property dictionary; none until one is set.
    const std::optional<QVariantMap> &dictionary() const { return m_dictionary; }
    // Stores the map; a "filename" the current dictionary has is carried over into it,
    // replacing the one the map brings.
    void setDictionary(const QVariantMap &dictionary);
    // Drops the "filename" entry.
    void removeFileName();

    // Merged into the page content when the page is stored.
    bool flatten() const { return m_flatten; }
    void setFlatten(bool flatten) { m_flatten = flatten; }
    virtual bool isWatermarkable() const { return true; }
    bool isWatermark() const { return m_isWatermark; }
    void setWatermark(bool watermark) { m_isWatermark = watermark; }
    quint64 watermarkType() const { return m_watermarkType; }
    void setWatermarkType(quint64 type) { m_watermarkType = type; }

protected:
    // The copy that copy() hands out, of the receiver's class.
    virtual std::shared_ptr<QBPDFImprint> copyImprint() const;

private:
    std::shared_ptr<QBPDFDocument> m_document;
    QPointF m_location;
    QTransform m_matrix;
    QSizeF m_size{0, 0};
    std::optional<QVariantMap> m_dictionary;
    bool m_flatten = false;
    bool m_isWatermark = false;
    quint64 m_watermarkType = 0;
};
