/*
 * Holds one optional colour, draws it as the button's icon and reports it to the delegate. A click
 * opens the picker, and the function from completionBlock() passes a picker's choice to
 * completed(). Every new colour, also one from the colour dialog, goes through
 * setSimpleColorOfSelectionTo(), which stores it, reports it and then redraws the icon.
 */
#include "ui/style/SimpleColorButton.h"

#include "model/style/ColorPalette.h"
#include "ui/style/ColorPopover.h"

#include <QPointer>

SimpleColorButton::SimpleColorButton(UserDefaults &defaults, Delegate delegate, QWidget *parent)
    : QToolButton(parent), m_defaults(defaults), m_delegate(std::move(delegate))
{
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(ColorPalette::swatchSize, ColorPalette::swatchSize));
    connect(this, &QToolButton::clicked, this, &SimpleColorButton::showPicker);
    // Calls the delegate from within the constructor, so whatever it captures must be usable by
    // then.
    setSimpleColorOfSelectionTo(QColor(Qt::black));
}

void SimpleColorButton::setSimpleColorOfSelectionTo(const std::optional<QColor> &color)
{
    m_fill = color;
    if (m_delegate)
        m_delegate(color);
    setIcon(QIcon(QPixmap::fromImage(ColorPalette::sharedColorPicker().ovalWithFillColor(color, std::nullopt))));
}

void SimpleColorButton::showPicker()
{
    ColorPopover::showPicker(*this, m_defaults, this);
}

std::function<void(QWidget *)> SimpleColorButton::completionBlock() const
{
    // The function can outlive the button; the guarded pointer then makes a late call do nothing.
    return [button = QPointer(const_cast<SimpleColorButton *>(this))](QWidget *picker) {
        if (button)
            button->completed(picker);
    };
}

void SimpleColorButton::completed(QWidget *picker)
{
    const auto *popover = qobject_cast<ColorPopover *>(picker);
    if (!popover || popover->identifier() != QStringLiteral("fillColor"))
        return;
    const ColorPalette::Entry &entry = popover->selectedColor();
    switch (entry.kind) {
    case ColorPalette::Entry::Kind::color: {
        QColor color = entry.color;
        color.setAlphaF(float(popover->selectedAlpha()));
        setSimpleColorOfSelectionTo(color);
        break;
    }
    case ColorPalette::Entry::Kind::none:
        setSimpleColorOfSelectionTo(std::nullopt);
        break;
    case ColorPalette::Entry::Kind::custom:
        // The old fill stays until the dialog delivers a colour; with no fill the dialog starts at
        // black.
        ColorPopover::openColorPanel(this, m_fill.value_or(QColor(Qt::black)),
                                     [this](const QColor &color) { setSimpleColorOfSelectionTo(color); }, [] {});
        break;
    }
}
