#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QByteArray>
#include <QRectF>
#include <QTransform>
#include <set>

class QBPDFDocument;
class QBPDFObjectDictionary;
class QBPDFObjectStream;
class QBPDFPage;

namespace qbpdf {

// Bakes a page's rotation and the offset of its visible box into the page, so that its user
// space is upright and starts at the origin: one transform T maps the boxes, is put in front of
// the content and carries the stored imprints and the annotations along; the page's rotation
// becomes 0. Shared content streams and shared ancestors are never changed: the page's own
// Contents array gets a new leading "q T cm" stream and a trailing "Q" stream, and a rotation
// inherited from the page tree is overridden by the page's own Rotate 0. Main thread.
class PageRotationRemover
{
public:
    explicit PageRotationRemover(QBPDFPage &page) : m_page(page) {}

    // Whether the page was rewritten; false (nothing changed) when it is upright at the origin
    // already, has content the engine cannot decode, or comes from a producer whose files must
    // not be rewritten.
    bool removeRotation();

private:
    bool isRewritable(const std::shared_ptr<QBPDFDocument> &document);
    void transformBoxes(const QTransform &transform, const QRectF &mediaBox, const QRectF &cropBox);
    void wrapContentStreams(const std::shared_ptr<QBPDFDocument> &document, const QByteArray &operatorText);
    void carryImprints(const QTransform &transform, const QByteArray &prefix);
    void carryAnnotations(const std::shared_ptr<QBPDFDocument> &document, const QTransform &transform, quint64 angle);
    void carryAnnotation(const std::shared_ptr<QBPDFDocument> &document, QBPDFObjectDictionary &annotation,
                         const QTransform &transform, quint64 angle);
    void carryAppearances(const std::shared_ptr<QBPDFDocument> &document, const QBPDFObjectPtr &appearances,
                          const QTransform &transform);

    QBPDFPage &m_page;
    // Appearance streams shared by several annotations of the page are turned once.
    std::set<const QBPDFObjectStream *> m_handledAppearances;
};

} // namespace qbpdf
