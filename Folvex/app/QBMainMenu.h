#pragma once

class QBAppDelegate;
class QMainWindow;

// The application's menus, put into a window's own menu bar (each window has its own).
class QBMainMenu
{
public:
    static void install(QMainWindow &window, QBAppDelegate &delegate);
};
