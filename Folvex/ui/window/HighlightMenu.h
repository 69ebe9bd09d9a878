#pragma once

class QBPreferencesManager;
class QMenu;
class QWidget;

// The highlight colours as a menu: a swatch and a title per colour, the built-in ones then the
// three custom colours of the preferences (their swatches redrawn as the menu opens). Choosing
// one makes it the default highlight colour. Main thread.
class HighlightMenu
{
public:
    static QMenu *make(QBPreferencesManager &preferences, QWidget *parent);
};
