#pragma once

#include <QWidget>
#include <functional>

class QPlainTextEdit;
class ScriptConsoleLog;
struct ConsoleLine;

// A page view's script console: the log of the lines its scripts print and the failures they
// report (time stamp grey, error lines red), and an input whose script Run hands to the page
// view's script context; the input stays, so it can be run again. Main thread.
class ScriptConsoleWindow : public QWidget
{
    Q_OBJECT
public:
    // `run` runs a script in the page view's context; the window lives no longer than `parent`.
    ScriptConsoleWindow(ScriptConsoleLog &log, const QString &documentName, std::function<void(const QString &)> run,
                        QWidget *parent);

    void executeScript();
    void clearConsole();
    void clearScript();
    QPlainTextEdit *consoleTextView() const { return m_console; }
    QPlainTextEdit *scriptTextView() const { return m_script; }

private:
    void printToConsole(const ConsoleLine &line);
    void replaceText();

    ScriptConsoleLog &m_log;
    std::function<void(const QString &)> m_run;
    QPlainTextEdit *m_console;
    QPlainTextEdit *m_script;
};
