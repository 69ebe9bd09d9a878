/*
 * Records Qt log messages by installing a message handler for the object's lifetime; the static
 * handler reaches the object through `activeCapture`, and a mutex guards the lines.
 */
#include "support/LogCapture.h"

namespace {
LogCapture *activeCapture = nullptr;
}

LogCapture::LogCapture()
{
    // Set before the handler is installed, so the first message already finds its capture.
    activeCapture = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    activeCapture = nullptr;
}

void LogCapture::handler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (!activeCapture)
        return;
    std::lock_guard guard(activeCapture->m_mutex);
    activeCapture->m_lines.append(message);
}

QStringList LogCapture::lines() const
{
    std::lock_guard guard(m_mutex);
    return m_lines;
}

bool LogCapture::contains(const QString &line) const
{
    return lines().contains(line);
}

void LogCapture::clear()
{
    std::lock_guard guard(m_mutex);
    m_lines.clear();
}
