#include "model/imprints/RZPDFProxyImageImprint.h"

#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZImprintPageLink.h"

#include <QBPDFKit/content/Interactable.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/graphics/NodeRef.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/page/QBPDFPageInteractables.h>
#include <QBPDFKit/support/UndoManager.h>

class RZPDFProxyImageImprint::Geometry : public ImprintGeometry
{
public:
    explicit Geometry(RZPDFProxyImageImprint &proxy) : ImprintGeometry(proxy), m_proxy(proxy) { }

    QRectF bounds() const override { return m_proxy.imageBounds(); }
    QRectF drawnBounds() const override { return m_proxy.imageBounds(); }
    void transform(const QTransform &transform) override { m_proxy.transformContent(transform); }

    void resized() override
    {
        const QRectF box = controlPoints().drawnBounds();
        // Points that say where the image already is (a page taking the proxy in) change nothing.
        if (box != m_proxy.imageBounds())
            m_proxy.positionInteractableIn(box);
    }

private:
    RZPDFProxyImageImprint &m_proxy;
};

RZPDFProxyImageImprint::RZPDFProxyImageImprint(const std::shared_ptr<QBPDFImage> &image,
                                               const std::shared_ptr<RZImprintPageLink> &page)
    : RZPDFImprint(nullptr, page), m_image(image)
{
    // Its points are the image's placement, never rounded apart from it.
    capabilitiesToFill().isPlainImageObject = false;
    setGeometry(std::make_unique<Geometry>(*this));
    // Not drawn by the object: no colour of its own.
    storedForm().setColor(std::nullopt);
    syncPoints();
}

std::shared_ptr<RZPDFProxyImageImprint> RZPDFProxyImageImprint::imprintWithPDFImage(const std::shared_ptr<QBPDFImage> &image,
                                                                                    const std::shared_ptr<RZImprintPageLink> &page)
{
    return std::shared_ptr<RZPDFProxyImageImprint>(new RZPDFProxyImageImprint(image, page));
}

QRectF RZPDFProxyImageImprint::imageBounds() const
{
    return QRectF(m_image->x(), m_image->y(), m_image->width(), m_image->height());
}

void RZPDFProxyImageImprint::syncPoints()
{
    const QRectF b = imageBounds();
    geometry().setControlPointsNoSideEffects(RZControlPoints(QList<QPointF>{
        b.topLeft(), {b.left(), b.bottom()}, b.bottomRight(), {b.right(), b.top()}}));
    publishSnapshot();
}

std::shared_ptr<QBPDFPage> RZPDFProxyImageImprint::enginePage() const
{
    const auto owner = pageLink();
    return owner ? owner->contentPage() : nullptr;
}

std::shared_ptr<qbpdf::Interactable> RZPDFProxyImageImprint::interactable()
{
    if (m_interactable)
        return m_interactable;
    const auto handle = m_image->node();
    const auto pdfPage = enginePage();
    // Built from the image's own node: text or a watermark over the image does not stand in
    // for it.
    if (handle && pdfPage)
        m_interactable = QBPDFPageInteractables::including(*pdfPage, handle->node());
    return m_interactable;
}

bool RZPDFProxyImageImprint::editContent(const ContentEdit &edit)
{
    const auto pdfPage = enginePage();
    const auto group = interactable();
    // The engine keeps the image's placement in step with the content it rewrites.
    if (!pdfPage || !group || !edit(*pdfPage, group))
        return false;
    syncPoints();
    if (const auto owner = pageLink())
        owner->contentChanged();
    return true;
}

bool RZPDFProxyImageImprint::transformContent(const QTransform &transform)
{
    return editContent([&](QBPDFPage &pdfPage, const auto &group) { return pdfPage.apply(transform, group); });
}

bool RZPDFProxyImageImprint::positionInteractableIn(const QRectF &rect)
{
    return editContent([&](QBPDFPage &pdfPage, const auto &group) { return pdfPage.position(group, rect); });
}

bool RZPDFProxyImageImprint::canRemoveFromContent()
{
    const auto group = interactable();
    return group && group->isRemoveable() && enginePage();
}

void RZPDFProxyImageImprint::preRemoveFrom(RZImprintPageLink &page)
{
    // The engine page registers the removal's undo on the document's manager, in the step of
    // the object's removal.
    if (!canRemoveFromContent())
        return;
    // The page's rendered content still shows the image, and after an undo or redo shows what
    // was there before it: the page is drawn again each time, in the removal's own step.
    qbpdf::UndoManager *undo = page.documentUndoManager();
    if (undo)
        undo->beginUndoGrouping();
    enginePage()->remove(interactable());
    page.contentChanged();
    if (undo) {
        registerContentRedraw(*undo, pageLink());
        undo->endUndoGrouping();
    }
}

void RZPDFProxyImageImprint::registerContentRedraw(qbpdf::UndoManager &undo, const std::weak_ptr<RZImprintPageLink> &page)
{
    undo.registerUndo([&undo, page] {
        if (const auto link = page.lock())
            link->contentChanged();
        registerContentRedraw(undo, page);
    });
}

QByteArray RZPDFProxyImageImprint::pdfImageData() const
{
    return m_image->pdfDataAsLaid();
}

std::shared_ptr<RZPDFImprint> RZPDFProxyImageImprint::imageImprint() const
{
    return imprintShowing(RZImageRep::fromPDFDocument(QBPDFDocument::initWithData(pdfImageData())));
}

std::shared_ptr<RZPDFImprint> RZPDFProxyImageImprint::imprintShowing(const std::shared_ptr<const RZImageRep> &rep) const
{
    if (!rep)
        return nullptr;
    auto picture = RZPDFImprint::imprintWithImageRep(rep, nullptr);
    picture->setBeingInitialized(true);
    picture->geometry().setControlPoints(geometry().controlPoints());
    // Drawn where it now stands, also before any page takes it.
    picture->doneInitialization();
    return picture;
}
