#include "objects/ParseWindow.h"

#include "support/FileBytes.h"

namespace qbpdf {

namespace {
// The innermost window of this thread's parse; a plain pointer, so that the check costs no
// initialisation on each call.
thread_local const ParseWindow *t_window = nullptr;
}

ParseWindow::ParseWindow(const FileBytes &file, const QByteArray &buffer, qsizetype start, qsizetype end)
    : m_file(file), m_base(buffer.constData()), m_start(start), m_end(end), m_outer(t_window)
{
    t_window = this;
}

ParseWindow::~ParseWindow()
{
    t_window = m_outer;
}

QByteArrayView ParseWindow::bytes(const QByteArray &data, qsizetype offset)
{
    const ParseWindow *window = t_window;
    const QByteArrayView whole(data);
    if (!window || data.constData() != window->m_base)
        return whole;
    if (offset >= window->m_start && offset < window->m_end)
        return whole.first(window->m_end);
    // Another object of the same file read while this one is parsed: as far as it is loaded.
    return whole.first(window->m_file.loadedEnd(offset));
}

} // namespace qbpdf
