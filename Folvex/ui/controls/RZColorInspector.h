#pragma once

#include <QColor>
#include <functional>
#include <optional>

class QWidget;

// What a colour control tells the colour and opacity pickers it opens: its colours, which of
// them it hides, and what to call when the user chose (with the picker chosen in).
class RZColorInspector
{
public:
    virtual ~RZColorInspector() = default;
    virtual std::optional<QColor> fillColor() const = 0;
    virtual std::optional<QColor> strokeColor() const = 0;
    virtual std::optional<QColor> backgroundColor() const = 0;
    virtual std::optional<QColor> textColor() const = 0;
    virtual bool isStrokeColorHidden() const = 0;
    virtual bool isFillColorHidden() const = 0;
    virtual bool isTextColorBordered() const = 0;
    virtual bool isTextColorHidden() const = 0;
    virtual bool isOpacityHidden() const = 0;
    virtual std::function<void(QWidget *picker)> completionBlock() const = 0;
};
