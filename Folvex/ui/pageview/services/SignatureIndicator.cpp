#include "ui/pageview/services/SignatureIndicator.h"

#include "services/pageview/SignatureStatus.h"
#include "services/pageview/TrustedCertificates.h"

#include <QBPDFKit/signatures/QBPDFDigitalSignature.h>

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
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
        setIcon(triangle(backgroundColor()));
        place();
        show();
    });
    if (parent)
        parent->installEventFilter(this);
    connect(&status, &SignatureStatus::indicatorHidden, this, &QWidget::hide);
    connect(this, &QToolButton::clicked, this, [this] {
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
        menu.exec(mapToGlobal(rect().bottomLeft()));
    });
}

bool SignatureIndicator::signatureClicked(QBPDFDigitalSignature &signature)
{
    if (signature.trusted()) {
        QMessageBox::information(this, tr("Signature"), signature.description());
        return true;
    }
    const QList<QByteArray> chain = signature.chain();
    if (chain.isEmpty()) {
        QMessageBox::warning(this, tr("Signature"), signature.description());
        return false;
    }
    QMessageBox question(QMessageBox::Question, tr("Signature"),
                         tr("The certificate isn't trusted. Do you want to trust it?"),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setDefaultButton(QMessageBox::No);
    question.setInformativeText(tr("Review the certificate's fingerprint before you trust it.\nSHA-256: %1")
                                    .arg(TrustedCertificates::fingerprint(chain.first())));
    question.setDetailedText(signature.description());
    if (question.exec() != QMessageBox::Yes || !m_trusted.trust(chain.first()))
        return false;
    m_status.processDigitalSignatures();
    return true;
}

QColor SignatureIndicator::backgroundColor() const
{
    const auto signatures = m_status.digitalSignatures();
    const auto all = [&signatures](auto test) { return std::all_of(signatures.cbegin(), signatures.cend(), test); };
    if (!all([](const auto &signature) { return signature->signatureValid(); }))
        return QColor::fromRgbF(0.85f, 0.13f, 0.18f);
    if (!all([](const auto &signature) { return signature->trusted(); }))
        return QColor::fromRgbF(1.0f, 0.8f, 0.0f);
    return QColor::fromRgbF(0.27f, 0.65f, 0.17f);
}

QIcon SignatureIndicator::triangle(const QColor &color)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(QPolygonF({QPointF(24, 0), QPointF(24, 24), QPointF(0, 24)}));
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
    const QRect content = area ? area->viewport()->geometry() : parentWidget()->rect();
    resize(sizeHint());
    move(content.right() + 1 - width(), content.bottom() + 1 - height());
    raise();
}
