#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QRect>
#include <QString>
#include <memory>

class QBPDFDigitalSignature;

// What the corner badge shows of a document's validated signatures, and how it answers the
// mouse, without the widget: its colour and icon, the triangle that takes clicks, the state a
// press moves through and the menu of signatures. Only signed signatures count: an unsigned
// signature field has nothing to be valid about. Coordinates are the 60 × 60 badge's own, y down.
class SignatureSummary
{
public:
    static constexpr int kSize = 60;

    struct Signature
    {
        QString email;
        bool valid = false;
        bool trusted = false;
    };
    enum class Icon { valid, invalid };
    enum class MouseState { normal, hover, pressed };
    // What a release asks for: nothing, the click handler with `signature`, or the menu.
    struct Click
    {
        enum class Kind { nothing, signature, menu } kind = Kind::nothing;
        qsizetype signature = -1;
    };
    struct MenuItem
    {
        QString title;
        Icon icon = Icon::invalid;
    };

    explicit SignatureSummary(QList<Signature> signatures = {});
    // The signed ones of validated engine signatures, in their order.
    static SignatureSummary ofSignatures(const QList<std::shared_ptr<QBPDFDigitalSignature>> &signatures);

    const QList<Signature> &signatures() const { return m_signatures; }
    // False when nothing is signed: the badge is not shown.
    bool shown() const { return !m_signatures.isEmpty(); }
    bool allValid() const;
    bool allValidAndTrusted() const;
    // Green when every signature is valid and trusted, yellow when every one is valid, else red.
    QColor color() const;
    // "none" while not shown, else "green", "yellow" or "red".
    QString colorName() const;
    Icon icon() const { return allValidAndTrusted() ? Icon::valid : Icon::invalid; }
    static QString iconName(Icon icon) { return icon == Icon::valid ? QStringLiteral("valid") : QStringLiteral("invalid"); }
    // One item per signature: its signer's e-mail address or "()", the valid icon when trusted.
    QList<MenuItem> menuItems() const;

    // The upper right half of the square: only it takes the mouse.
    static QPainterPath triangle();
    static bool hit(const QPointF &point) { return triangle().contains(point); }
    static QRect iconRect() { return QRect(32, 7, 21, 21); }

    MouseState mouseState() const { return m_state; }
    void mouseMoved(bool inside);
    void mouseDown(bool inside);
    void mouseDragged(bool inside);
    Click mouseUp(bool inside);
    // The triangle's fill: the colour, fainter at rest than hovered, strongest pressed.
    QColor fillColor() const;
    // White while pressed, else the colour at 0.7.
    QColor iconColor() const;

private:
    QList<Signature> m_signatures;
    MouseState m_state = MouseState::normal;
    bool m_hadMouseDownInside = false;
};
