#pragma once

#include "ui/controls/RZColorInspector.h"

#include <QToolButton>
#include <functional>
#include <optional>

class UserDefaults;

// A button for one colour (its fill colour), shown as a swatch: it opens the colour picker's
// fill tab, or the colour dialog for "Custom…", and tells its delegate each colour chosen,
// black when it is made. Main thread.
class SimpleColorButton : public QToolButton, public RZColorInspector
{
    Q_OBJECT
public:
    using Delegate = std::function<void(const std::optional<QColor> &color)>;

    SimpleColorButton(UserDefaults &defaults, Delegate delegate, QWidget *parent = nullptr);

    void setSimpleColorOfSelectionTo(const std::optional<QColor> &color);
    void showPicker();

    std::optional<QColor> fillColor() const override { return m_fill; }
    std::optional<QColor> strokeColor() const override { return std::nullopt; }
    std::optional<QColor> backgroundColor() const override { return std::nullopt; }
    std::optional<QColor> textColor() const override { return std::nullopt; }
    bool isStrokeColorHidden() const override { return true; }
    bool isFillColorHidden() const override { return false; }
    bool isTextColorBordered() const override { return false; }
    bool isTextColorHidden() const override { return true; }
    bool isOpacityHidden() const override { return true; }
    std::function<void(QWidget *picker)> completionBlock() const override;

private:
    void completed(QWidget *picker);

    UserDefaults &m_defaults;
    Delegate m_delegate;
    std::optional<QColor> m_fill;
};
