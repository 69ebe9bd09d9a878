#pragma once

#include "model/imprints/RZPDFImprint.h"

#include <functional>

namespace qbpdf {
class Interactable;
class UndoManager;
}
class QBPDFImage;
class RZImageRep;
class QBPDFPage;

// Stands for an image of the page's own content, so it can be selected, moved, resized, deleted
// and restored, or turned into a picture object, like a page object although it is not stored as
// one. It has no engine object: every change is made in the page content through the engine's
// content editing, and its box is always the image's placement. Pixels are read only when it
// becomes a picture object.
class RZPDFProxyImageImprint : public RZPDFImprint
{
public:
    static std::shared_ptr<RZPDFProxyImageImprint> imprintWithPDFImage(const std::shared_ptr<QBPDFImage> &image,
                                                                       const std::shared_ptr<RZImprintPageLink> &page);

    ImprintKind kind() const override { return ImprintKind::contentImage; }
    std::shared_ptr<QBPDFImage> pdfImage() const { return m_image; }
    // What is shown is the page content itself.
    void rerenderInRect(const QRectF &) override { }

    // Moves, scales or turns the image in the page content by a page-space transform; fits it
    // into a rectangle. False, nothing changed, when the image is no longer in the content, the
    // proxy has no page, or the engine refuses the edit.
    bool transformContent(const QTransform &transform);
    bool positionInteractableIn(const QRectF &rect);
    // Whether the image's drawing can be taken out of the page content.
    bool canRemoveFromContent();
    // Takes the image's drawing out of this page's content only (a stream other pages share
    // stays); the undo joins the document's step that removes the object.
    void preRemoveFrom(RZImprintPageLink &page) override;

    // One page showing only the image, at its pixel size, turned or flipped as the page shows it.
    QByteArray pdfImageData() const;
    // A picture object showing the image where it stands, without page; none when the image
    // cannot be drawn.
    std::shared_ptr<RZPDFImprint> imageImprint() const;
    // A picture object showing `rep` where the image stands, without page; none without `rep`.
    std::shared_ptr<RZPDFImprint> imprintShowing(const std::shared_ptr<const RZImageRep> &rep) const;

private:
    // A step of the document's undo that has the page drawn again, each undo or redo of it.
    static void registerContentRedraw(qbpdf::UndoManager &undo, const std::weak_ptr<RZImprintPageLink> &page);
    // Its bounds are the image's placement on the page; a move, scale or turn moves the image
    // in the page content, and new points (a handle dragged) place the image in their box.
    class Geometry;

    RZPDFProxyImageImprint(const std::shared_ptr<QBPDFImage> &image, const std::shared_ptr<RZImprintPageLink> &page);
    // The image's placement on the page.
    QRectF imageBounds() const;
    std::shared_ptr<QBPDFPage> enginePage() const;
    using ContentEdit = std::function<bool(QBPDFPage &, const std::shared_ptr<qbpdf::Interactable> &)>;
    // Runs an edit of the page content on the image's group; false when there is none or the
    // engine refuses.
    bool editContent(const ContentEdit &edit);
    // The content group the image's node belongs to, found once; none when its node is gone.
    std::shared_ptr<qbpdf::Interactable> interactable();
    // The control points follow the image's placement.
    void syncPoints();

    std::shared_ptr<QBPDFImage> m_image;
    std::shared_ptr<qbpdf::Interactable> m_interactable;
};
