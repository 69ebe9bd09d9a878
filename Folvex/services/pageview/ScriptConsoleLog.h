#pragma once

#include "services/pageview/ConsoleLine.h"

#include <QList>
#include <QObject>

// The lines a page view's scripts print and the failures they report, with the script console's
// show, hide and clear requests. The console window observes it; until a window was first shown
// the lines are only held, and clearing them does nothing. The oldest lines go past a bound, so a
// script that prints in a loop cannot fill the memory. Main thread.
class ScriptConsoleLog : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype kMaxLines = 5000;

    const QList<ConsoleLine> &lines() const { return m_lines; }
    void print(const QString &message, bool isError);
    // Empties the log, once a console window has been shown.
    void clear();
    void show();
    void hide();
    // A console window shows the log: from now on clear() empties it.
    void setWindowMade() { m_windowMade = true; }

Q_SIGNALS:
    void linePrinted(const ConsoleLine &line);
    void cleared();
    void showRequested();
    void hideRequested();

private:
    QList<ConsoleLine> m_lines;
    bool m_windowMade = false;
};
