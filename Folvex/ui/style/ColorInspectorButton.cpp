#include "ui/style/ColorInspectorButton.h"

#include "model/style/ColorPalette.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/ToolState.h"
#include "platform/UserDefaults.h"
#include "ui/controls/RZColorPickerTabViewController.h"
#include "ui/controls/RZOpacityPickerViewController.h"
#include "ui/style/ColorPopover.h"

#include <QApplication>
#include <QColorDialog>
#include <QPointer>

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
    const int state = dispatch.toolState().paletteState();
    m_model.toolChanged(ToolState::toolStateFromPaletteState(state), state, !dispatch.selection().hasSelection());
}

QColorDialog &ColorInspectorButton::sharedColorPanel()
{
    static QPointer<QColorDialog> panel;
    if (!panel) {
        panel = new QColorDialog();
        panel->setOption(QColorDialog::ShowAlphaChannel);
        panel->setOption(QColorDialog::NoButtons);
        panel->setWindowTitle(tr("Colours"));
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, panel, &QObject::deleteLater);
    }
    return *panel;
}

RZColorPickerTabViewController *ColorInspectorButton::showPicker()
{
    const ColorPalette &palette = ColorPalette::sharedColorPicker();
    auto *picker = new RZColorPickerTabViewController(
        *this, m_userDefaults,
        [&palette](const QString &identifier, RZColorInspector &inspector) -> QWidget * {
            return new ColorPopover(identifier, inspector, palette);
        },
        this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->move(mapToGlobal(QPoint(0, height())));
    picker->show();
    return picker;
}

std::function<void(QWidget *)> ColorInspectorButton::completionBlock() const
{
    return [button = QPointer(const_cast<ColorInspectorButton *>(this))](QWidget *picker) {
        if (button)
            button->completed(picker);
    };
}

void ColorInspectorButton::completed(QWidget *picker)
{
    ColorButtonModel::ChoiceOutcome outcome;
    if (const auto *popover = qobject_cast<ColorPopover *>(picker))
        outcome = m_colors.choose(popover->identifier(), popover->selectedColor(), popover->selectedAlpha());
    else if (const auto *opacity = qobject_cast<RZOpacityPickerViewController *>(picker))
        outcome = m_colors.choose(opacity->identifier(), {}, opacity->selectedAlpha());
    if (outcome.openColorPanel)
        openColorPanel(outcome.panelColor);
}

void ColorInspectorButton::openColorPanel(const std::optional<QColor> &color)
{
    QColorDialog &panel = sharedColorPanel();
    QObject::disconnect(&panel, &QColorDialog::currentColorChanged, nullptr, nullptr);
    QObject::disconnect(&panel, &QDialog::finished, nullptr, nullptr);
    // Setting the starting colour must not count as a change.
    panel.setCurrentColor(color.value_or(QColor(Qt::black)));
    m_colors.beginPanelSession();
    connect(&panel, &QColorDialog::currentColorChanged, this, &ColorInspectorButton::colorChanged);
    connect(&panel, &QDialog::finished, this, [this] { m_colors.endPanelSession(); });
    panel.show();
    panel.raise();
    panel.activateWindow();
}

void ColorInspectorButton::colorChanged(const QColor &color)
{
    QColorDialog &panel = sharedColorPanel();
    if (!panel.isVisible()) {
        QObject::disconnect(&panel, &QColorDialog::currentColorChanged, this, nullptr);
        return;
    }
    m_colors.colorPanelChanged(color);
}

void ColorInspectorButton::updateButtonImage()
{
    const auto [fill, stroke] = m_model.swatchColors();
    setIcon(QIcon(QPixmap::fromImage(ColorPalette::sharedColorPicker().ovalWithFillColor(fill, stroke))));
    setEnabled(m_model.isEnabled());
}
