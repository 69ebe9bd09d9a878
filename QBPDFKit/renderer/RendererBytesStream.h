#pragma once

#include "platform/PlatformRenderer.h"

#include <Object.h>
#include <Stream.h>

namespace qbpdf {

// Poppler's view of shared renderer bytes, read in place like its memory stream, but making each
// range readable (PlatformRendererBytes::readableEnd) before reading it: a file is read only
// where the renderer looks. Where a range cannot be read (the file changed) the stream ends
// there, which poppler reports as damage.
class RendererBytesStream : public BaseStream
{
public:
    RendererBytesStream(std::shared_ptr<PlatformRendererBytes> bytes, Goffset start, Goffset length, Object &&dict);

    BaseStream *copy() override;
    Stream *makeSubStream(Goffset start, bool limited, Goffset length, Object &&dict) override;
    StreamKind getKind() const override { return strWeird; }
    void reset() override { moveTo(m_start); }
    void close() override {}
    int getChar() override { return ensureReadable() ? (m_data[m_position++] & 0xff) : EOF; }
    int lookChar() override { return ensureReadable() ? (m_data[m_position] & 0xff) : EOF; }
    Goffset getPos() override { return m_position; }
    void setPos(Goffset position, int direction = 0) override;
    Goffset getStart() override { return m_start; }
    void moveStart(Goffset delta) override;
    int getUnfilteredChar() override { return getChar(); }
    void unfilteredReset() override { reset(); }

private:
    bool hasGetChars() override { return true; }
    int getChars(int count, unsigned char *buffer) override;
    // Whether the byte at the position can be read, making it readable first when needed.
    bool ensureReadable()
    {
        return m_position < m_readableEnd || makeReadable();
    }
    bool makeReadable();
    // Moves to `position`, keeping the range known to be readable when it holds the position.
    void moveTo(Goffset position);

    const std::shared_ptr<PlatformRendererBytes> m_bytes;
    const char *const m_data;
    Goffset m_start;
    Goffset m_end;
    Goffset m_position;
    // Bytes known to be readable; the position never lies before this range.
    Goffset m_readableStart;
    Goffset m_readableEnd;
};

} // namespace qbpdf
