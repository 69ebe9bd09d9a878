/*
 * Writes go straight through one descriptor, and bytes() reopens the same file through /proc. The
 * first failed write sets m_failed for good: later appends do nothing and bytes() gives nullptr. A
 * file that could not be opened ends the same way.
 */
#include "support/SpoolFile.h"

#include "support/FileBytes.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qbpdf {

SpoolFile::SpoolFile()
    : m_descriptor(::open(QFile::encodeName(QDir::tempPath()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600))
{
}

SpoolFile::~SpoolFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void SpoolFile::append(QByteArrayView part)
{
    const char *data = part.data();
    qsizetype left = part.size();
    while (!m_failed && left > 0) {
        const ssize_t done = ::write(m_descriptor, data, size_t(left));
        // A signal arrived before anything was written, so the same part is tried again.
        if (done < 0 && errno == EINTR)
            continue;
        m_failed = done <= 0;
        if (done > 0) {
            data += done;
            left -= done;
        }
    }
}

std::shared_ptr<const QByteArray> SpoolFile::bytes()
{
    if (!isOpen() || m_failed)
        return nullptr;
    // Opened again for reading through the descriptor: FileBytes keeps a descriptor of its own.
    return FileBytes::open(QStringLiteral("/proc/self/fd/%1").arg(m_descriptor), nullptr);
}

}
