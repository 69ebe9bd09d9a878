/*
 * Shows a badge button for the document's signatures and lets the user inspect them or trust a
 * signer. SignatureStatus drives it: its signals show or hide the button, and its current list of
 * signatures decides the colour and the click menu. Accepting a certificate stores it through
 * TrustedCertificates and then has the status process the signatures again. An event filter on the
 * parent keeps the button in its corner.
 */
#include "ui/pageview/services/SignatureIndicator.h"

#include "platform/TemplateImage.h"
#include "services/pageview/SignatureStatus.h"
#include "services/pageview/TrustedCertificates.h"

#include <QBPDFKit/signatures/QBPDFDigitalSignature.h>

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>

SignatureIndicator::SignatureIndicator(SignatureStatus &status, TrustedCertificates &trusted, QWidget *parent)
    : QToolButton(parent), m_status(status), m_trusted(trusted)
{
    setText(tr("Signed"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    hide();
    connect(&status, &SignatureStatus::indicatorShown, this, [this](const QString &toolTip) {
        setToolTip(toolTip);
        // The icon is set before placing, because place() sizes the button by its size hint.
        setIcon(triangle(backgroundColor(), allValidAndTrusted()));
        place();
        show();
    });
    if (parent)
        parent->installEventFilter(this);
    connect(&status, &SignatureStatus::indicatorHidden, this, &QWidget::hide);
    connect(this, &QToolButton::clicked, this, [this] {
        // The list is read at each click, so it is the status's present one; a single signature
        // skips the menu.
        const auto signatures = m_status.digitalSignatures();
        if (signatures.size() == 1) {
            signatureClicked(*signatures.first());
            return;
        }
        QMenu menu(this);
        for (const auto &signature : signatures) {
            const QString signer = signature->signerName().isEmpty() ? tr("Unknown signer") : signature->signerName();
            menu.addAction(signer, this, [this, signature] { signatureClicked(*signature); });
        }
        // exec() returns only when the menu has closed, so the menu can live on the stack.
        menu.exec(mapToGlobal(rect().bottomLeft()));
    });
}

// A trusted signature shows its report and gives true. An untrusted one gives true only after the
// user says yes, the certificate is stored and the signatures have been processed again.
bool SignatureIndicator::signatureClicked(QBPDFDigitalSignature &signature)
{
    if (signature.trusted()) {
        QMessageBox::information(this, tr("Signature"), signature.description());
        return true;
    }
    const QList<QByteArray> chain = signature.chain();
    // Without a certificate there is no fingerprint to show and nothing to trust, so only the
    // report appears.
    if (chain.isEmpty()) {
        QMessageBox::warning(this, tr("Signature"), signature.description());
        return false;
    }
    QMessageBox question(QMessageBox::Question, tr("Signature"),
                         tr("The certificate isn't trusted. Do you want to trust it?"),
                         QMessageBox::Yes | QMessageBox::No, this);
    // Pressing Enter must not grant trust by accident.
    question.setDefaultButton(QMessageBox::No);
    question.setInformativeText(tr("Review the certificate's fingerprint before you trust it.\nSHA-256: %1")
                                    .arg(TrustedCertificates::fingerprint(chain.first())));
    question.setDetailedText(signature.description());
    // The certificate is stored only after a yes; if storing fails, the signatures are not
    // processed again.
    if (question.exec() != QMessageBox::Yes || !m_trusted.trust(chain.first()))
        return false;
    m_status.processDigitalSignatures();
    return true;
}

// An empty list counts as valid, since all_of gives true for it.
bool SignatureIndicator::allValid() const
{
    const auto signatures = m_status.digitalSignatures();
    return std::all_of(signatures.cbegin(), signatures.cend(), [](const auto &signature) { return signature->signatureValid(); });
}

bool SignatureIndicator::allValidAndTrusted() const
{
    const auto signatures = m_status.digitalSignatures();
    return allValid()
           && std::all_of(signatures.cbegin(), signatures.cend(), [](const auto &signature) { return signature->trusted(); });
}

QColor SignatureIndicator::backgroundColor() const
{
    // The worst state is tested first: one invalid signature among three gives red, even if the
    // other two are trusted.
    if (!allValid())
        return QColor::fromRgbF(0.85f, 0.13f, 0.18f);
    if (!allValidAndTrusted())
        return QColor::fromRgbF(1.0f, 0.8f, 0.0f);
    return QColor::fromRgbF(0.27f, 0.65f, 0.17f);
}

namespace {

// The certificate badge as a template (only its shape counts): a seal, ticked when the
// signatures are valid and trusted, else marked with an exclamation mark.
QImage certificateImage(bool validAndTrusted)
{
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRectF(1, 1, 18, 18));
    // From here on strokes erase instead of paint, so the mark becomes a hole in the seal and the
    // pen's colour has no effect.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    if (validAndTrusted) {
        painter.drawPolyline(QPolygonF({QPointF(5.5, 10), QPointF(8.5, 13.5), QPointF(14.5, 6.5)}));
    } else {
        painter.drawLine(QPointF(10, 5), QPointF(10, 11));
        // The round cap turns the point into a dot as wide as the pen, 2.5 pixels.
        painter.drawPoint(QPointF(10, 14.5));
    }
    return image;
}

} // namespace

QIcon SignatureIndicator::triangle(const QColor &color, bool validAndTrusted)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor background = color;
    background.setAlphaF(0.2f);
    painter.setBrush(background);
    // These corners cover the lower right half of the pixmap, the half that meets the scroll
    // area's corner.
    painter.drawPolygon(QPolygonF({QPointF(24, 0), QPointF(24, 24), QPointF(0, 24)}));
    QColor icon = color;
    icon.setAlphaF(0.7f);
    // Scaled from 20 to 14 pixels, the seal has its centre at (17, 17) and a radius of 6.3. The
    // triangle's slanted edge is about 7.07 away, so the seal stays inside the triangle.
    drawAsTemplateInRect(painter, certificateImage(validAndTrusted), QRectF(10, 10, 14, 14), icon);
    return QIcon(pixmap);
}

bool SignatureIndicator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        place();
    return QToolButton::eventFilter(watched, event);
}

void SignatureIndicator::place()
{
    // In the corner of the scroll area's content, clear of its scroll bars.
    if (!parentWidget())
        return;
    const auto *area = qobject_cast<QAbstractScrollArea *>(parentWidget());
    // The viewport's geometry is in the scroll area's coordinates, the same ones move() uses for
    // this child.
    const QRect content = area ? area->viewport()->geometry() : parentWidget()->rect();
    resize(sizeHint());
    // QRect::right() is the last pixel inside, hence the 1: content from 0 to 99 and a button 30
    // wide give x = 70.
    move(content.right() + 1 - width(), content.bottom() + 1 - height());
    // Keeps the button above its sibling, the viewport.
    raise();
}
