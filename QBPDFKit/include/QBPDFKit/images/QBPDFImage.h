#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/graphics/NodeRef.h>
#include <QBPDFKit/graphics/QBPDFTransformable.h>

#include <QImage>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class QBPDFGraphicsState;
class QBPDFObjectStream;
class QBPDFObjectString;

// One image XObject as placed on a page: the image stream with its pixel size, bit depth and
// colour kind, and the placement rectangle in page space where a "Do" draws it. Made by the
// content parser for each image "Do"; used on the thread that owns the page's content.
class QBPDFKIT_EXPORT QBPDFImage : public QBPDFTransformable
{
public:
    // The compression of an image stream, from its Filter.
    enum class CompressionType : quint8 { flate, jpeg, jpeg2000, ccitt, lzw, jbig2, rle, other, unknown };
    enum class ColorType : quint8 { color, grayscale, monochrome };

    // A new image over the stream, not yet placed (its size is the pixel size); reads the
    // stream dictionary once.
    static std::shared_ptr<QBPDFImage> imageWithXObject(const std::shared_ptr<QBPDFObjectStream> &xObject);
    explicit QBPDFImage(const std::shared_ptr<QBPDFObjectStream> &xObject);

    // The stored pixel size when above 0, else the placed size.
    double pixelWidth() const { return m_pixelWidth > 0 ? m_pixelWidth : m_width; }
    double pixelHeight() const { return m_pixelHeight > 0 ? m_pixelHeight : m_height; }
    bool hasPixels() const { return m_pixelWidth > 0 && m_pixelHeight > 0; }
    // Effective resolution: the root mean square of the horizontal and vertical resolutions,
    // rounded half up.
    qint64 dpi() const;

    double x() const { return m_x; }
    void setX(double x) { m_x = x; }
    double y() const { return m_y; }
    void setY(double y) { m_y = y; }
    double width() const { return m_width; }
    void setWidth(double width) { m_width = width; }
    double height() const { return m_height; }
    void setHeight(double height) { m_height = height; }

    // The resource name of the XObject, from the operand of the "Do" that drew it.
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    std::shared_ptr<QBPDFObjectStream> xObject() const { return m_xObject; }
    // An inline image's operators from "BI" to "EI", written back as they stood; its xObject is
    // a direct stream describing it. Empty for an image XObject drawn by "Do".
    const QByteArray &inlineData() const { return m_inlineData; }
    void setInlineData(const QByteArray &data) { m_inlineData = data; }
    bool isInline() const { return !m_inlineData.isEmpty(); }
    // Replaces only the stream this image holds; the document is not touched.
    void setXObject(const std::shared_ptr<QBPDFObjectStream> &xObject) { m_xObject = xObject; }
    // The graphics state at the "Do"; the image keeps its own copy.
    std::shared_ptr<QBPDFGraphicsState> gstate() const { return m_gstate; }
    void setGstate(const std::shared_ptr<QBPDFGraphicsState> &gstate);
    // The handle to the image's node in the page's content structure.
    std::shared_ptr<qbpdf::NodeRef> node() const { return m_node; }
    void setNode(const std::shared_ptr<qbpdf::NodeRef> &node) { m_node = node; }

    std::shared_ptr<QBPDFObjectString> urlString() const { return m_urlString; }
    bool isGrayScale() const { return m_isGrayScale; }
    bool isImageMask() const { return m_isImageMask; }
    void setIsImageMask(bool isImageMask) { m_isImageMask = isImageMask; }
    quint64 bitspercomponent() const { return m_bitsPerComponent; }
    quint64 length() const { return m_length; }
    // The blanked-out flag, or the stream dictionary holds FolvexBlank.
    bool hasBeenBlankedOut() const;

    // The placement rectangle becomes the bounding box of itself mapped by the transform.
    void applyTransform(const QTransform &transform) override;
    // The graphics state's CTM becomes CTM x transform; the placement stays.
    void applyTransformToCTMState(const QTransform &transform);

    // A one-page PDF showing only this image: a page of the pixel size in points, or with
    // `rotated` the area the image covers on its page, drawn through the graphics state's CTM.
    QByteArray pdfData() const { return pdfDataRotated(false); }
    QByteArray pdfDataRotated(bool rotated) const;
    // A one-page PDF of the pixel size showing this image turned by quarter turns or flipped as
    // the graphics state's CTM lays it on its page (upright when the CTM turns it by another
    // angle or slants it): the picture as the page shows it, without the page's scale.
    QByteArray pdfDataAsLaid() const;
    // The page of pdfData() rendered at 72 dots per inch, for debugging views.
    QImage debugQuickLookObject() const;

    // Stores the other image's stream in this image's place in the document (same number, so
    // every reference now reaches it) and rebuilds the document's bytes. This image's soft mask
    // stays unless `stripSMask`; then the other image's one, if any, is copied in.
    void replaceWithImage(const std::shared_ptr<QBPDFImage> &other, bool stripSMask);
    // Hides the image in the document behind a 1 x 1 mask that paints nothing, and brings it
    // back. Both rebuild the document's bytes.
    void blankOutImage();
    void restoreImage();

    // The description of the JPEG filter that compresses the images of a saved document at
    // `quality` (0 to 100).
    static QVariantMap jpegQuartzFilterWithQuality(int quality);

    QString description() const;

    // --- Compression (QBPDFImage_Compression.cpp) ---
    // From the Filter of the current stream: in a chain, the first filter that decides an
    // image's compression, else the last; unknown for a missing or malformed Filter.
    CompressionType compressionType() const;
    // Gray images of one bit are monochrome; an image whose colour space is not gray is colour.
    ColorType colorType() const;
    // Replaces the image's stream (not the document's object) by a new Group 4 stream when the
    // stream is a decodable one-bit image not yet in CCITT form; false, untouched, otherwise.
    bool compressStream();
    // The image's samples as stored, decoded through its filters (Group 4 data too); none when
    // the engine cannot decode them. Calling thread.
    std::optional<QByteArray> samples() const;
    // Whether a filter of this kind in a chain decides the image's compression.
    static bool isEnoughForImage(CompressionType type);
    // The compression to use when the image is re-encoded in the same kind.
    static CompressionType keepType(CompressionType type);
    static CompressionType compressionTypeForFilterName(const QString &name);

private:
    double m_pixelHeight = 0;
    double m_pixelWidth = 0;
    std::shared_ptr<QBPDFObjectString> m_urlString;
    bool m_blankedOut = false;
    bool m_isGrayScale = false;
    bool m_isImageMask = false;
    double m_x = 0;
    double m_y = 0;
    double m_width = 0;
    double m_height = 0;
    std::shared_ptr<QBPDFGraphicsState> m_gstate;
    QString m_name;
    std::shared_ptr<QBPDFObjectStream> m_xObject;
    QByteArray m_inlineData;
    quint64 m_bitsPerComponent = 0;
    quint64 m_length = 0;
    std::shared_ptr<qbpdf::NodeRef> m_node;
};
