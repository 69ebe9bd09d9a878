/*
 * Offers a colour at a fixed set of opacities as a row of swatch buttons and reports the one
 * clicked. The constructor takes the starting colour and opacity from the inspector; later,
 * m_selectedColor and m_selectedOpacity hold the state that showSwatch draws. The colour has to be
 * set before the opacity, because setting it redraws the swatches unmarked. A click moves the
 * mark, runs the inspector's completion block and then asks for dismissal.
 */
#include "ui/controls/RZOpacityPickerViewController.h"

#include "ui/controls/RZColorInspector.h"
#include "model/style/ColorPalette.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QToolButton>
#include <cmath>

using namespace Qt::StringLiterals;

RZOpacityPickerViewController::RZOpacityPickerViewController(RZColorInspector &inspector, QWidget *parent)
    : QWidget(parent), m_inspector(inspector)
{
    auto *layout = new QHBoxLayout(this);
    for (int opacity : offeredOpacities) {
        auto *button = new QToolButton(this);
        button->setIconSize(QSize(ColorPalette::swatchSize, ColorPalette::swatchSize));
        button->setToolTip(u"%1 %"_s.arg(opacity));
        connect(button, &QToolButton::clicked, this, [this, button] { opacityClicked(button); });
        layout->addWidget(button);
        m_buttons.insert(opacity, button);
    }
    std::optional<QColor> color;
    // The first colour present wins, in this order. With none, the opacity stays 100.
    for (const std::optional<QColor> &candidate : {inspector.backgroundColor(), inspector.fillColor(), inspector.textColor(), inspector.strokeColor()}) {
        if (candidate) {
            color = candidate;
            break;
        }
    }
    int opacity = 100;
    if (color) {
        opacity = opacityForAlpha(color->alphaF());
        // The alpha is now carried by the opacity, so the swatches start from an opaque colour.
        color->setAlphaF(1.0f);
    }
    setSelectedColor(color);
    setSelectedOpacity(opacity);
}

int RZOpacityPickerViewController::opacityForAlpha(double alpha)
{
    // Alpha 0.5 gives 50, remainder 10, so 40; alpha 0.55 gives 55, remainder 15, so 60.
    const int percent = int(std::floor(alpha * 100));
    return 20 * (percent / 20) + (percent % 20 > 10 ? 20 : 0);
}

void RZOpacityPickerViewController::setSelectedColor(const std::optional<QColor> &color)
{
    m_selectedColor = color;
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        showSwatch(it.value(), it.key(), false);
}

void RZOpacityPickerViewController::setSelectedOpacity(int opacity)
{
    m_selectedOpacity = opacity;
    m_selectedButton = m_buttons.value(opacity);
    if (m_selectedButton)
        showSwatch(m_selectedButton, opacity, true);
}

void RZOpacityPickerViewController::opacityClicked(QToolButton *button)
{
    // Clears the old mark first, since setSelectedOpacity overwrites the button and opacity needed
    // for it.
    if (m_selectedButton)
        showSwatch(m_selectedButton, m_selectedOpacity, false);
    setSelectedOpacity(m_buttons.key(button));
    if (const auto completion = m_inspector.completionBlock())
        completion(this);
    // Waits for the event loop, so the picker is not closed inside the button's own click.
    QTimer::singleShot(0, this, &RZOpacityPickerViewController::dismissRequested);
}

void RZOpacityPickerViewController::showSwatch(QToolButton *button, int opacity, bool selected)
{
    const ColorPalette &palette = ColorPalette::sharedColorPicker();
    const QImage swatch = opacity <= 0 || !m_selectedColor
        ? palette.ovalWithFillColor(std::nullopt, std::nullopt, 100, selected)
        : palette.ovalWithFillColor(m_selectedColor, std::nullopt, opacity, selected);
    button->setIcon(QIcon(QPixmap::fromImage(swatch)));
    button->setProperty("swatch", swatch);
}
