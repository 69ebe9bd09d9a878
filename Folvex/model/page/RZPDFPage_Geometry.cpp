#include "model/page/RZPDFPage.h"

#include "model/imprints/RZPDFImprint.h"
#include "platform/MainThread.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QPainter>

namespace {

bool isQuarterTurn(quint64 angle)
{
    return angle == 90 || angle == 270;
}

QPointF centreOf(const QRectF &rect)
{
    return {rect.width() * 0.5, rect.height() * 0.5};
}

} // namespace

QPointF RZPDFPage::pageOriginOffset() const
{
    if (m_pdfPage && m_pdfPage->hasCropBox())
        return m_pdfPage->cropBox().topLeft();
    return croppedMediaBox().topLeft();
}

QPointF RZPDFPage::quadPointsOriginOffset() const
{
    if (!m_pdfPage)
        return {};
    const QPointF origin = m_pdfPage->hasCropBox() && m_pdfPage->mediaBox().contains(m_pdfPage->cropBox())
                               ? m_pdfPage->cropBox().topLeft()
                               : croppedMediaBox().topLeft();
    return isQuarterTurn(rotationAngle()) ? QPointF(origin.y(), origin.x()) : origin;
}

std::optional<QTransform> RZPDFPage::pageTransform() const
{
    const quint64 angle = rotationAngle();
    if (angle == 0)
        return std::nullopt;
    const QRectF box = bounds();
    QTransform transform;
    if (angle == 90)
        transform.translate(-box.height(), 0);
    else if (angle == 180)
        transform.translate(-box.width(), -box.height());
    else if (angle == 270)
        transform.translate(0, -box.width());
    // Translation first, then the turn by minus the angle.
    return transform * QTransform().rotate(-double(angle));
}

bool RZPDFPage::setupPageRotation(QPainter &painter) const
{
    const std::optional<QTransform> transform = pageTransform();
    if (!transform)
        return false;
    painter.save();
    painter.setWorldTransform(*transform, true);
    return true;
}

void RZPDFPage::setRotationAngle(quint64 angle)
{
    if (angle != 0 && angle != 90 && angle != 180 && angle != 270)
        return;
    const quint64 current = rotationAngle();
    if (angle == current)
        return;
    // The angle turns the page clockwise, as its /Rotate entry does; rotatePage turns it the other way.
    rotatePage((qint64(current) - qint64(angle) + 360) % 360);
    m_pdfPage->resetContent();
    if (const auto owner = m_document.lock())
        owner->markEdited();
}

void RZPDFPage::rotatePage(qint64 degrees)
{
    FOLVEX_ASSERT_MAIN_THREAD();
    if (!m_pdfPage)
        return;
    const QRectF previous = bounds();
    clearPageCache();
    const QPointF oldCentre = centreOf(previous);
    const QTransform turn = QTransform::fromTranslate(-oldCentre.x(), -oldCentre.y()) * QTransform().rotate(double(degrees))
                            * QTransform::fromTranslate(oldCentre.x(), oldCentre.y());

    qint64 angle = qint64(m_pdfPage->rotationAngle()) - degrees;
    if (angle >= 361)
        angle -= 360;
    if (angle < 0)
        angle += 360;
    m_pdfPage->setRotationAngle(quint64(angle));
    m_appliedRotation += qint32(degrees);

    // Every point turns about the old centre and the old centre lands on the new one.
    const QPointF newCentre = centreOf(bounds());
    const QTransform transform = turn * QTransform::fromTranslate(newCentre.x() - oldCentre.x(), newCentre.y() - oldCentre.y());
    // The engine bakes first, turning the stored objects' and annotations' records with the
    // content. Stored objects then take their turned places in the new page space, which writes
    // the same places into their engine objects. Annotations the engine turned take their places
    // from their turned records: moving them would turn them twice and redraw their appearances
    // upright. Unbaked, every object takes its turned place. Content-image proxies are part of
    // the content.
    const bool baked = m_pdfPage->removePageRotation();
    for (const auto &imprint : *imprints()) {
        const auto pdfImprint = imprint->pdfImprint();
        if (baked && pdfImprint && pdfImprint->imprintType() == 2)
            imprint->takeTurnedRecord(transform);
        else if (imprint->kind() != ImprintKind::contentImage)
            imprint->geometry().transform(transform);
    }
    if (baked) {
        // The page's parse is turned with its content but what was read along with it is not:
        // the caller has the page read again, or puts back the parse the turn undoes.
        if (const auto pdfDocument = m_pdfPage->document())
            pdfDocument->updateDocDataWithResetPageContent(false);
        m_appliedRotation -= qint32(degrees);
    }
    pageChanged(nullptr, bounds(), previous);
}
