#pragma once

#include <QtGlobal>

class QWidget;
struct ScriptAlert;

// Shows a script's alert over the window and waits for the user: the index of the chosen button
// (-1 for an alert dismissed, which the script takes as its last button, Cancel).
class ScriptAlertBox
{
public:
    ScriptAlertBox() = delete;

    static qsizetype ask(QWidget *window, const ScriptAlert &alert);
    // Dismisses the alerts that wait for an answer, so that quitting is not held by them; when
    // the program ends for good (a signal), later alerts are dismissed at once, unseen.
    static void dismissOpenAlerts(bool programEnds);
};
