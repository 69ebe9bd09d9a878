/*
 * Ties a tool button to the colour model, the colour picker and the shared colour dialog. A click
 * opens the picker with this object as its inspector; the picker's tab hands itself to
 * completionBlock(), and completed() passes the choice to SelectionColors. Where the outcome asks
 * for it, the colour dialog follows. Changes of the model come back through updateButtonImage().
 */
#include "ui/style/ColorInspectorButton.h"

#include "model/style/ColorPalette.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/ToolState.h"
#include "platform/UserDefaults.h"
#include "ui/controls/RZColorPickerTabViewController.h"
#include "ui/controls/RZOpacityPickerViewController.h"
#include "ui/style/ColorPopover.h"

#include <QPointer>

// Each of m_defaults, m_model and m_colors is built from the one before it, so their order of
// declaration in the class matters.
ColorInspectorButton::ColorInspectorButton(MouseDispatch &dispatch, ObjectEditCommands &commands,
                                           UserDefaults &defaults, std::function<int()> highlightTag, QWidget *parent)
    : QToolButton(parent), m_userDefaults(defaults), m_defaults(defaults), m_model(m_defaults, std::move(highlightTag)),
      m_colors(m_model, dispatch, commands)
{
    setToolTip(tr("Colours"));
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(ColorPalette::swatchSize, ColorPalette::swatchSize));
    connect(&m_model, &ColorButtonModel::changed, this, &ColorInspectorButton::updateButtonImage);
    connect(this, &QToolButton::clicked, this, &ColorInspectorButton::showPicker);
    // The model gets the current tool only after its changed() signal is connected, so a change
    // reported here already reaches the icon.
    const int state = dispatch.toolState().paletteState();
    m_model.toolChanged(ToolState::toolStateFromPaletteState(state), state, !dispatch.selection().hasSelection());
}

RZColorPickerTabViewController *ColorInspectorButton::showPicker()
{
    return ColorPopover::showPicker(*this, m_userDefaults, this);
}

// The function may outlive the button, so it holds a QPointer and does nothing once the button is
// gone.
std::function<void(QWidget *)> ColorInspectorButton::completionBlock() const
{
    return [button = QPointer(const_cast<ColorInspectorButton *>(this))](QWidget *picker) {
        if (button)
            button->completed(picker);
    };
}

// Accepts two kinds of picker: a colour tab gives colour and opacity, the opacity tab gives an
// empty colour entry and its opacity.
void ColorInspectorButton::completed(QWidget *picker)
{
    ColorButtonModel::ChoiceOutcome outcome;
    if (const auto *popover = qobject_cast<ColorPopover *>(picker))
        outcome = m_colors.choose(popover->identifier(), popover->selectedColor(), popover->selectedAlpha());
    else if (const auto *opacity = qobject_cast<RZOpacityPickerViewController *>(picker))
        outcome = m_colors.choose(opacity->identifier(), {}, opacity->selectedAlpha());
    if (outcome.openColorPanel) {
        // The session begins before the dialog can report a colour, and ends when the dialog
        // finishes. Without a colour to start from, the dialog opens on black.
        m_colors.beginPanelSession();
        ColorPopover::openColorPanel(
            this, outcome.panelColor.value_or(QColor(Qt::black)),
            [this](const QColor &color) { m_colors.colorPanelChanged(color); }, [this] { m_colors.endPanelSession(); });
    }
}

void ColorInspectorButton::updateButtonImage()
{
    const auto [fill, stroke] = m_model.swatchColors();
    setIcon(QIcon(QPixmap::fromImage(ColorPalette::sharedColorPicker().ovalWithFillColor(fill, stroke))));
    setEnabled(m_model.isEnabled());
}
