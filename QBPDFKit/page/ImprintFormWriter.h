#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QString>
#include <QTransform>
#include <memory>
#include <optional>

class QBPDFImprint;

namespace qbpdf {

// Writes one application page object into a page's document as saved files store it: a Form
// XObject holding the drawing of the page object's own one-page PDF (its content stream bytes
// as they are, its resources copied into the document), with "FolvexLocation" and the
// property dictionary as a Flate-compressed keyed archive ("FolvexKeyedDictionary"; the local
// "filename" is never stored), and a small content stream that draws the form at its place
// ("FolvexImprint" naming the form, "Flattened" for a page object merged into the page).
// New objects take free numbers of the document's store.
class ImprintFormWriter
{
public:
    struct Written
    {
        std::shared_ptr<QBPDFObjectReference> form;
        std::shared_ptr<QBPDFObjectReference> contentStream;
        // A graphics state for a translucent page object, to go into the page's ExtGState
        // under name + "GS".
        std::shared_ptr<QBPDFObjectReference> graphicsState;
    };

    // `pageRotation`: the page's rotation transform, drawn before the page object's place.
    ImprintFormWriter(std::shared_ptr<IndirectObjectHolder> target, const QTransform &pageRotation);

    // Writes the page object under the XObject name `name`; none when it has no one-page PDF
    // with a content stream.
    std::optional<Written> write(const QBPDFImprint &imprint, const QString &name);

private:
    std::shared_ptr<QBPDFObjectReference> registered(const QBPDFObjectPtr &object);
    std::shared_ptr<QBPDFObjectReference> propertiesArchive(const QBPDFImprint &imprint);
    QByteArray drawing(const QString &name, QPointF offset, bool translucent) const;

    std::shared_ptr<IndirectObjectHolder> m_target;
    QTransform m_pageRotation;
};

} // namespace qbpdf
