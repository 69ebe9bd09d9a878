#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>
#include <QBPDFKit/support/Range.h>

#include <QByteArrayView>
#include <QPointF>
#include <QString>
#include <QTransform>
#include <memory>
#include <optional>

class QBPDFContentPath;
namespace qbpdf {
class IndirectObjectHolder;
}
class QBPDFGraphicsState;
class QBPDFImage;
class QBPDFObjectStream;
class QBPDFTextBlob;

namespace qbpdf {

// What the content parser meets while it reads content, told to whoever consumes it: the page
// keeps its products, and other consumers (hit-testing, text correction, redaction) can follow
// the same content without one. Called on the parsing thread, never while the parser holds a
// lock.
class ContentSink
{
public:
    virtual ~ContentSink() = default;

    // Where the content's user space is drawn: the lower-left corner of the visible box goes to
    // the origin first, then the turn, when there is one, makes the box upright.
    struct DisplaySpace
    {
        QPointF visibleOrigin;
        std::optional<QTransform> turn;
    };
    virtual DisplaySpace displaySpace() = 0;
    // The store the operands' objects belong to (the page's document); never null (a sink
    // without a document gives an empty one).
    virtual std::shared_ptr<qbpdf::IndirectObjectHolder> objectHolder() = 0;
    // The resources of content whose stream has none of its own: the page's, inherited along
    // the page tree.
    virtual QBPDFObjectPtr inheritedResources() = 0;
    // The page number that messages about damaged content name.
    virtual quint32 pageNumber() const = 0;
    // `length` more bytes of decoded content are read (a form drawn twice is read twice).
    virtual void contentRead(quint64 length) = 0;
    // A content stream could not be decoded (a filter failed or is unknown): what it draws is
    // missing.
    virtual void contentUndecodable() = 0;
    // The parse tree of the content is complete and holds `bytes` of memory.
    virtual void parseTreeBuilt(quint64 bytes) = 0;

    // The current graphics state, which the parser changes as operators set it; valid until the
    // next save or restore.
    virtual QBPDFGraphicsState &graphicsState() = 0;
    // "q": the current state is saved and a copy of it becomes current.
    virtual void saveGraphicsState() = 0;
    // "Q": the last saved state becomes current again; nothing when none is saved.
    virtual void restoreGraphicsState() = 0;
    // A font the content selects under `name` without it being among the /Font resources (an
    // ExtGState's /Font entry); `font` is the font dictionary or a reference to it.
    virtual void fontSelected(const QString &name, const QBPDFObjectPtr &font) = 0;
    // The name the sink keeps the font under that the content selects by `resourceName` from
    // the resources in force (the page's or the drawn form's).
    virtual QString fontKey(const QString &resourceName) const { return resourceName; }

    // A text-showing operator shows the operand at `range` of `data`, the decoded data of
    // `stream`, in the current graphics state. Answers the blob that stands for it in the
    // content structure, or none when it shows nothing (the operator then stays in the data).
    virtual std::shared_ptr<QBPDFTextBlob> showText(const std::shared_ptr<QBPDFObjectStream> &stream,
                                                    Range range, QByteArrayView data) = 0;
    // An image XObject is drawn, placed in display space, holding its own copy of the state.
    virtual void imageDrawn(const std::shared_ptr<QBPDFImage> &image) = 0;
    // A path is painted or made the clip, in display space.
    virtual void pathPainted(const std::shared_ptr<QBPDFContentPath> &path) = 0;
    // A form XObject drawn under `name` is read now (its content follows, in a saved graphics
    // state), and has been read.
    virtual void beginForm(const QString &name, const std::shared_ptr<QBPDFObjectStream> &form) = 0;
    virtual void endForm(const std::shared_ptr<QBPDFObjectStream> &form) = 0;
    // A graphics state ("gs") sets a soft mask that the form `group` draws in the current
    // transformation; the parser does not read the group.
    virtual void softMaskSet(const std::shared_ptr<QBPDFObjectStream> &group) { Q_UNUSED(group) }
};

} // namespace qbpdf
