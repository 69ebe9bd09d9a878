/*
 * Serves reads from a window of the shared bytes, asking for each stretch to be made readable only
 * when the position reaches it. Positions are offsets into the whole bytes, not into the window.
 * Copies and substreams share the bytes but start with their own position and an empty readable
 * range.
 */
#include "renderer/RendererBytesStream.h"

#include <algorithm>
#include <cstring>

namespace qbpdf {

RendererBytesStream::RendererBytesStream(std::shared_ptr<PlatformRendererBytes> bytes, Goffset start, Goffset length, Object &&dict)
    : BaseStream(std::move(dict), length),
      m_bytes(std::move(bytes)),
      m_data(m_bytes->bytes().constData()),
      m_start(std::clamp<Goffset>(start, 0, m_bytes->bytes().size())),
      m_end(std::clamp<Goffset>(start + std::max<Goffset>(length, 0), m_start, m_bytes->bytes().size())),
      m_position(m_start),
      m_readableStart(m_start),
      m_readableEnd(m_start)
{
}

BaseStream *RendererBytesStream::copy()
{
    return new RendererBytesStream(m_bytes, m_start, m_end - m_start, dict.copy());
}

Stream *RendererBytesStream::makeSubStream(Goffset start, bool limited, Goffset length, Object &&dict)
{
    // A limited window is cut at this stream's end: with the end at 1000, start 900 and length 200
    // give 900 to 1000.
    const Goffset end = !limited || start + length > m_end ? m_end : start + length;
    return new RendererBytesStream(m_bytes, start, end - start, std::move(dict));
}

void RendererBytesStream::setPos(Goffset position, int direction)
{
    // A negative direction counts back from the end: 24 with the end at 1000 moves to 976.
    moveTo(std::clamp(direction >= 0 ? position : m_end - position, m_start, m_end));
}

void RendererBytesStream::moveTo(Goffset position)
{
    m_position = position;
    if (position < m_readableStart || position > m_readableEnd)
        m_readableStart = m_readableEnd = position;
}

void RendererBytesStream::moveStart(Goffset delta)
{
    // The start only moves forward; a negative delta leaves it in place.
    m_start = std::clamp<Goffset>(m_start + delta, m_start, m_end);
    moveTo(m_start);
}

bool RendererBytesStream::makeReadable()
{
    if (m_position >= m_end)
        return false;
    m_readableStart = m_position;
    // An end at or before the position leaves the range empty, which readers take as the end of
    // the stream.
    m_readableEnd = std::clamp<Goffset>(m_bytes->readableEnd(qsizetype(m_position)), m_position, m_end);
    return m_position < m_readableEnd;
}

int RendererBytesStream::getChars(int count, unsigned char *buffer)
{
    int copied = 0;
    while (copied < count && ensureReadable()) {
        const int run = int(std::min<Goffset>(count - copied, m_readableEnd - m_position));
        std::memcpy(buffer + copied, m_data + m_position, std::size_t(run));
        m_position += run;
        copied += run;
    }
    return copied;
}

} // namespace qbpdf
