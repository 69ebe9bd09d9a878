/*
 * Condenses a document's signatures into one coloured corner triangle and tracks the mouse over
 * it. ofSignatures copies what is needed from the engine objects, and the validity tests over that
 * copy decide the colour. The mouse methods move m_state between normal, hover and pressed, which
 * fillColor and iconColor read when painting; mouseUp also tells the caller what the click should
 * open.
 */
#include "model/forms/SignatureSummary.h"

#include <QBPDFKit/signatures/QBPDFDigitalSignature.h>

#include <algorithm>

SignatureSummary::SignatureSummary(QList<Signature> signatures) : m_signatures(std::move(signatures)) {}

SignatureSummary SignatureSummary::ofSignatures(const QList<std::shared_ptr<QBPDFDigitalSignature>> &signatures)
{
    QList<Signature> summary;
    for (const auto &signature : signatures) {
        // Signature fields not yet signed are left out, so they affect neither the colour nor the
        // click.
        if (!signature->isEmpty())
            summary.append({signature->signerEmail(), signature->signatureValid(), signature->trusted()});
    }
    return SignatureSummary(std::move(summary));
}

bool SignatureSummary::allValid() const
{
    // True for an empty list as well, so callers that must tell "no signatures" apart have to ask
    // separately, as colorName does through shown().
    return std::all_of(m_signatures.cbegin(), m_signatures.cend(), [](const Signature &s) { return s.valid; });
}

bool SignatureSummary::allValidAndTrusted() const
{
    return std::all_of(m_signatures.cbegin(), m_signatures.cend(),
                       [](const Signature &s) { return s.valid && s.trusted; });
}

QColor SignatureSummary::color() const
{
    // The stricter test comes first: whatever passes it also passes allValid and would otherwise
    // end up yellow. One invalid signature is enough for red.
    if (allValidAndTrusted())
        return QColor::fromRgbF(0.27f, 0.65f, 0.17f);
    if (allValid())
        return QColor::fromRgbF(1.0f, 0.8f, 0.0f);
    return QColor::fromRgbF(0.85f, 0.13f, 0.18f);
}

QString SignatureSummary::colorName() const
{
    if (!shown())
        return QStringLiteral("none");
    if (allValidAndTrusted())
        return QStringLiteral("green");
    return allValid() ? QStringLiteral("yellow") : QStringLiteral("red");
}

QList<SignatureSummary::MenuItem> SignatureSummary::menuItems() const
{
    QList<MenuItem> items;
    for (const Signature &signature : m_signatures)
        items.append({signature.email.isEmpty() ? QStringLiteral("()") : signature.email,
                      signature.trusted ? Icon::valid : Icon::invalid});
    return items;
}

QPainterPath SignatureSummary::triangle()
{
    QPainterPath path;
    // The right angle is at (kSize, 0), and the long side is the diagonal from the origin to
    // (kSize, kSize).
    path.moveTo(kSize, 0);
    path.lineTo(kSize, kSize);
    path.lineTo(0, 0);
    path.closeSubpath();
    return path;
}

void SignatureSummary::mouseMoved(bool inside)
{
    m_state = inside ? MouseState::hover : MouseState::normal;
}

void SignatureSummary::mouseDown(bool inside)
{
    if (!inside)
        return;
    m_state = MouseState::pressed;
    // Remembered apart from m_state, which goes back to normal when the drag leaves, so that
    // dragging back in shows pressed again.
    m_hadMouseDownInside = true;
}

void SignatureSummary::mouseDragged(bool inside)
{
    if (!inside)
        m_state = MouseState::normal;
    else
        m_state = m_hadMouseDownInside ? MouseState::pressed : MouseState::hover;
}

SignatureSummary::Click SignatureSummary::mouseUp(bool inside)
{
    Click click;
    if (inside) {
        m_state = MouseState::hover;
        // A single signature is returned directly by its index, 0; two or more ask for the menu;
        // none leaves the default click.
        if (m_signatures.size() < 2) {
            if (!m_signatures.isEmpty())
                click = {Click::Kind::signature, m_signatures.size() - 1};
        } else {
            click.kind = Click::Kind::menu;
        }
    } else {
        m_state = MouseState::normal;
    }
    // Cleared wherever the button is released, or a later drag from outside would show as pressed.
    m_hadMouseDownInside = false;
    return click;
}

QColor SignatureSummary::fillColor() const
{
    QColor fill = color();
    fill.setAlphaF(m_state == MouseState::pressed ? 0.8f : m_state == MouseState::hover ? 0.3f : 0.2f);
    return fill;
}

QColor SignatureSummary::iconColor() const
{
    // The pressed fill is nearly opaque in the same colour, so an icon in that colour would hardly
    // stand out.
    if (m_state == MouseState::pressed)
        return Qt::white;
    QColor icon = color();
    icon.setAlphaF(0.7f);
    return icon;
}
