/*
 * Gives tests a colour inspector without any real selection behind it: the colour getters and the
 * text flags return public fields that the test sets directly.
 */
#pragma once

#include "ui/controls/RZColorInspector.h"

// A colour control whose colours and flags a test sets, counting its completions.
class FakeColorControl : public RZColorInspector
{
public:
    // Empty until a test sets them, which reports no colour.
    std::optional<QColor> fill, stroke, background, text;
    bool textHidden = false;
    bool textBordered = false;
    int completions = 0;

    std::optional<QColor> fillColor() const override { return fill; }
    std::optional<QColor> strokeColor() const override { return stroke; }
    std::optional<QColor> backgroundColor() const override { return background; }
    std::optional<QColor> textColor() const override { return text; }
    bool isStrokeColorHidden() const override { return false; }
    bool isFillColorHidden() const override { return false; }
    bool isTextColorBordered() const override { return textBordered; }
    bool isTextColorHidden() const override { return textHidden; }
    bool isOpacityHidden() const override { return false; }
    std::function<void(QWidget *)> completionBlock() const override
    {
        // The getter is const, so the cast is what lets the count grow. The function keeps a
        // pointer to this control and must not be called after it is gone.
        return [this](QWidget *) { ++const_cast<FakeColorControl *>(this)->completions; };
    }
};
