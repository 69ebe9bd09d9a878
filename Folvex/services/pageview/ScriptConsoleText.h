#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

// What a page view's scripts write for its script console: each line with its time and whether
// it reports an error. Lines written before a console is shown wait here, in order; once a
// console attaches, it takes them and every later line (also while its window is closed).
// Main thread.
class ScriptConsoleText
{
public:
    struct Line
    {
        QDateTime time;
        QString text;
        bool isError = false;
    };
    using Console = std::function<void(const Line &line)>;

    void output(const QString &text, bool isError);
    // The held lines go to `console` at once, later lines as they come; none detaches.
    void attach(Console console);
    const QList<Line> &held() const { return m_held; }

    // "yyyy-MM-dd HH:mm:ss: text", as the console shows a line.
    static QString formatted(const Line &line);

private:
    QList<Line> m_held;
    Console m_console;
};
