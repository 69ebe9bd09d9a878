#pragma once

#include "model/commands/SelectionColors.h"
#include "model/style/ColorButtonModel.h"
#include "model/style/ToolColorDefaults.h"
#include "ui/controls/RZColorInspector.h"

#include <QPointer>
#include <QToolButton>
#include <functional>

class MouseDispatch;
class ObjectEditCommands;
class RZColorPickerTabViewController;
class UserDefaults;

// The editing bar's colour button: a swatch of the selection's colours (or the current tool's)
// that opens the colour picker, a tab per colour role and one of opacities. A choice colours the
// selection, or with nothing selected becomes the tool's colour; "Custom…" opens the shared
// colour dialog, which colours the selection as it is dragged. Main thread.
class ColorInspectorButton : public QToolButton, public RZColorInspector
{
    Q_OBJECT
public:
    // `highlightTag` answers the tag of the highlight pop-up's chosen item.
    ColorInspectorButton(MouseDispatch &dispatch, ObjectEditCommands &commands, UserDefaults &defaults,
                         std::function<int()> highlightTag, QWidget *parent = nullptr);

    const ColorButtonModel &model() const { return m_model; }
    // Opens the colour picker under the button; it closes when a choice is made.
    RZColorPickerTabViewController *showPicker();

    std::optional<QColor> fillColor() const override { return m_model.fillColor(); }
    std::optional<QColor> strokeColor() const override { return m_model.strokeColor(); }
    std::optional<QColor> backgroundColor() const override { return m_model.backgroundColor(); }
    std::optional<QColor> textColor() const override { return m_model.textColor(); }
    bool isStrokeColorHidden() const override { return m_model.isStrokeColorHidden(); }
    bool isFillColorHidden() const override { return m_model.isFillColorHidden(); }
    bool isTextColorBordered() const override { return m_model.isTextColorBordered(); }
    bool isTextColorHidden() const override { return m_model.isTextColorHidden(); }
    bool isOpacityHidden() const override { return m_model.isOpacityHidden(); }
    std::function<void(QWidget *picker)> completionBlock() const override;

private:
    void updateButtonImage();
    void completed(QWidget *picker);

    UserDefaults &m_userDefaults;
    ToolColorDefaults m_defaults;
    ColorButtonModel m_model;
    SelectionColors m_colors;
};
