#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects the lines written through Qt's message handler while it lives.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    const QStringList &lines() const { return m_lines; }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message);
    static LogCapture *s_current;
    QtMessageHandler m_previous;
    QStringList m_lines;
};
