#pragma once

#include <QList>
#include <QRectF>
#include <QSet>
#include <QTransform>
#include <memory>
#include <optional>

class QBPDFObjectDictionary;
class QBPDFObjectStream;

namespace qbpdf {

// The image XObjects the normal appearances of a page's annotations draw, each with the
// transform from its unit square to page space: the appearance placed on its annotation's
// rectangle, then the "cm" operators and nested forms of its content. Only the graphics state
// stack, "cm", "Do" and the soft-mask groups "gs" sets are followed; forms nest no deeper than a
// bound and never into themselves. Calling thread.
class AppearanceImages
{
public:
    struct Drawn
    {
        std::shared_ptr<QBPDFObjectStream> stream;
        QTransform transform;
    };

    static QList<Drawn> of(const QBPDFObjectDictionary &page);
    // What readers apply after the form's own matrix to draw an appearance on an annotation's
    // rectangle: the scaling and shift that put its transformed bounding box on the rectangle.
    // None when either has no area.
    static std::optional<QTransform> fitOnRect(const QBPDFObjectStream &appearance, const QRectF &rect);
    // The images drawn inside soft-mask groups, each group drawn in its transformation (as a
    // page's parse lists them), which a page's content model does not list.
    static QList<Drawn> inSoftMaskGroups(const QList<Drawn> &groups);

private:
    void walkForm(const std::shared_ptr<QBPDFObjectStream> &form, const QTransform &formToPage, int depth);
    void walkContent(QByteArrayView content, const std::shared_ptr<QBPDFObjectDictionary> &resources,
                     const QTransform &formToPage, int depth);
    void drawXObject(const std::shared_ptr<QBPDFObjectDictionary> &resources, QByteArrayView name,
                     const QTransform &transform, int depth);
    void drawSoftMask(const std::shared_ptr<QBPDFObjectDictionary> &resources, QByteArrayView name,
                      const QTransform &transform, int depth);
    void walkSoftMask(const std::shared_ptr<QBPDFObjectStream> &group, const QTransform &transform, int depth);

    QList<Drawn> m_drawn;
    // Only images inside soft-mask groups are listed; how many groups the walk is inside.
    bool m_softMasksOnly = false;
    int m_softMaskDepth = 0;
    // The forms being walked, so that a form drawing itself ends.
    QSet<const QBPDFObjectStream *> m_path;
};

} // namespace qbpdf
