#pragma once

#include <QtGlobal>

class QWidget;
struct ScriptAlert;

// Shows a script's alert over the window and waits for the user: the index of the chosen button.
class ScriptAlertBox
{
public:
    ScriptAlertBox() = delete;

    static qsizetype ask(QWidget *window, const ScriptAlert &alert);
};
