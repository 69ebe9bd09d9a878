/*
 * Draws the signature badge over the page view and turns clicks on it into certificate dialogs.
 * SignatureStatus drives it: one signal makes it rebuild its summary from the current signatures
 * and show itself, another hides it. The mouse handlers pass positions to the summary, which holds
 * the hover and press state and decides what a click means, and then repaint. A trust change in a
 * dialog makes the status process the signatures again.
 */
#include "ui/forms/SignatureIndicator.h"

#include "platform/TemplateImage.h"
#include "services/pageview/SignatureStatus.h"
#include "ui/forms/CertificateDialog.h"

#include <QBPDFKit/signatures/QBPDFDigitalSignature.h>

#include <QAbstractScrollArea>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QSvgRenderer>

namespace {

// The certificate icon's shape, from its SVG.
QImage iconShape(SignatureSummary::Icon icon, const QSize &size, qreal scale)
{
    // The image is sized in device pixels, so 16 × 16 at scale 2 gives 32 × 32, and the shape is
    // rendered to fill that.
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer(icon == SignatureSummary::Icon::valid ? QStringLiteral(":/folvex/titlebarCert.svg")
                                                       : QStringLiteral(":/folvex/titlebarCertInvalid.svg"))
        .render(&painter, QRectF(QPointF(), image.size()));
    return image;
}

// The badge's icon: its shape filled with one colour.
QImage tintedIcon(SignatureSummary::Icon icon, const QColor &color, const QSize &size, qreal scale)
{
    QImage image = iconShape(icon, size, scale);
    QPainter painter(&image);
    // SourceIn takes the colour from the fill and the opacity from the shape, so the shape's soft
    // edges stay soft.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    image.setDevicePixelRatio(scale);
    return image;
}

// A menu item's icon, drawn as the menus draw their template images.
QIcon menuIcon(SignatureSummary::Icon icon)
{
    constexpr int kSide = 16;
    QPixmap pixmap(kSide, kSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    drawAsTemplateInRect(painter, iconShape(icon, QSize(kSide, kSide), 1), QRectF(0, 0, kSide, kSide),
                         templateColor(true, true, false));
    return QIcon(pixmap);
}

} // namespace

SignatureIndicator::SignatureIndicator(SignatureStatus &status, TrustedCertificates &trusted, QWidget *parent)
    : QWidget(parent), m_status(status), m_trusted(trusted)
{
    setFixedSize(SignatureSummary::kSize, SignatureSummary::kSize);
    // Without tracking, moves come only while a button is held and the badge could not react to
    // hovering.
    setMouseTracking(true);
    // Only the triangle takes the mouse; clicks on the other half reach the page.
    setMask(QRegion(QPolygon({QPoint(0, 0), QPoint(SignatureSummary::kSize, 0),
                              QPoint(SignatureSummary::kSize, SignatureSummary::kSize)})));
    // An explicit hide keeps the badge from appearing together with its parent; it waits for the
    // status.
    hide();
    connect(&status, &SignatureStatus::indicatorShown, this, &SignatureIndicator::showSignatures);
    connect(&status, &SignatureStatus::indicatorHidden, this, &QWidget::hide);
    if (parent)
        parent->installEventFilter(this);
}

void SignatureIndicator::showSignatures(const QString &toolTip)
{
    m_summary = SignatureSummary::ofSignatures(m_status.digitalSignatures());
    // The summary has the last word: when it finds nothing to show, the badge hides even though
    // the status asked for it.
    if (!m_summary.shown()) {
        hide();
        return;
    }
    setToolTip(toolTip);
    place();
    show();
    update();
}

// Menu rows and the summary's click index count in this list, so its filter and order have to
// agree with the summary's.
QList<std::shared_ptr<QBPDFDigitalSignature>> SignatureIndicator::signedSignatures() const
{
    QList<std::shared_ptr<QBPDFDigitalSignature>> signatures;
    for (const auto &signature : m_status.digitalSignatures()) {
        if (!signature->isEmpty())
            signatures.append(signature);
    }
    return signatures;
}

std::unique_ptr<QMenu> SignatureIndicator::signaturesMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    const auto signatures = signedSignatures();
    const auto items = m_summary.menuItems();
    // Items and signatures are paired by index. The items come from the stored summary and the
    // signatures from the status as it is now, so the loop stops at the shorter: three items and
    // two signatures give two rows.
    for (qsizetype index = 0; index < items.size() && index < signatures.size(); ++index) {
        menu->addAction(menuIcon(items.at(index).icon), items.at(index).title, this,
                        [this, signature = signatures.at(index)] { signatureClicked(signature); });
    }
    return menu;
}

void SignatureIndicator::signatureClicked(const std::shared_ptr<QBPDFDigitalSignature> &signature)
{
    // The dialog reads the signature in its constructor and doesn't keep it. Its parent is the
    // whole window, which open() blocks without waiting here; the dialog deletes itself when
    // closed.
    auto *dialog = new CertificateDialog(*signature, m_trusted, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &CertificateDialog::trustChanged, &m_status, &SignatureStatus::processDigitalSignatures);
    dialog->open();
    emit certificateShown(dialog);
}

void SignatureIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(SignatureSummary::triangle(), m_summary.fillColor());
    const QRect iconRect = SignatureSummary::iconRect();
    // The icon is made anew at each paint with the current pixel ratio, so it stays sharp on a
    // screen with another scale.
    painter.drawImage(iconRect, tintedIcon(m_summary.icon(), m_summary.iconColor(), iconRect.size(), devicePixelRatioF()));
}

void SignatureIndicator::mouseMoveEvent(QMouseEvent *event)
{
    // While a button is held the badge keeps the mouse, so positions outside the triangle arrive
    // too and have to be tested.
    const bool inside = SignatureSummary::hit(event->position());
    if (event->buttons() & Qt::LeftButton)
        m_summary.mouseDragged(inside);
    else
        m_summary.mouseMoved(inside);
    update();
}

void SignatureIndicator::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_summary.mouseDown(SignatureSummary::hit(event->position()));
    update();
}

void SignatureIndicator::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const SignatureSummary::Click click = m_summary.mouseUp(SignatureSummary::hit(event->position()));
    update();
    // The index counts signed signatures, not the status's full list: with one empty signature
    // followed by two signed ones, 0 means the second in the full list. For a menu, the temporary
    // that owns it lives until exec() returns.
    if (click.kind == SignatureSummary::Click::Kind::signature)
        signatureClicked(signedSignatures().value(click.signature));
    else if (click.kind == SignatureSummary::Click::Kind::menu)
        signaturesMenu()->exec(event->globalPosition().toPoint());
}

void SignatureIndicator::leaveEvent(QEvent *)
{
    // No more moves come once the mouse is out, so the hover state has to be dropped here.
    m_summary.mouseMoved(false);
    update();
}

bool SignatureIndicator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        place();
    return QWidget::eventFilter(watched, event);
}

void SignatureIndicator::place()
{
    // In the top right corner of the scroll area's content, clear of its scroll bar.
    if (!parentWidget())
        return;
    const auto *area = qobject_cast<QAbstractScrollArea *>(parentWidget());
    const QRect content = area ? area->viewport()->geometry() : parentWidget()->rect();
    // QRect::right() is one less than the true edge, hence the + 1. With content 800 wide from 0
    // and a badge of 60, x is 799 + 1 - 60 = 740.
    move(content.right() + 1 - width(), content.top());
    // The viewport is a sibling of the badge, which has to lie above it to be seen.
    raise();
}
