#pragma once

#include "model/controls/HighlightColors.h"

class QAction;
class QBPreferencesManager;
class QMenu;
class QWidget;

// The highlight colours as a menu: a swatch and a title per colour, the built-in ones then the
// three custom colours of the preferences (their swatches redrawn as the menu opens), then the
// underline, strike-out and squiggly markups and, when given, the command that removes markup.
// Choosing a colour makes it the default highlight colour. An item's data is its colour index
// or its markup's tag (5000 and on). Main thread.
class HighlightMenu
{
public:
    static QMenu *make(QBPreferencesManager &preferences, QWidget *parent, QAction *remove = nullptr);
    // The preferences' custom highlight colours, read now.
    static HighlightColors::CustomColors customColors(const QBPreferencesManager &preferences);
};
