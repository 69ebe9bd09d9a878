#pragma once

#include <QPointF>
#include <Qt>

// One press, drag step or release as the page view's mouse tracking reads it, whatever
// delivered it (a widget's mouse event, a test, the command-line driver). Command maps to Ctrl,
// Option to Alt, Control to Meta.
struct PointerEvent
{
    // View space: page units, y up (the layout's coordinates, before zoom).
    QPointF viewPoint;
    // Window space in screen units (the hand tool scrolls by these).
    QPointF windowPoint;
    Qt::KeyboardModifiers modifiers;
    int clickCount = 1;
    // Seconds.
    double timestamp = 0;
    // A tablet pen's pressure, 0 to 1; a mouse presses with 1.
    double pressure = 1;

    bool shift() const { return modifiers.testFlag(Qt::ShiftModifier); }
    bool option() const { return modifiers.testFlag(Qt::AltModifier); }
    bool command() const { return modifiers.testFlag(Qt::ControlModifier); }
    bool control() const { return modifiers.testFlag(Qt::MetaModifier); }
    // None of Shift, Option and Command held.
    bool noModifier() const { return !shift() && !option() && !command(); }
};
