#pragma once

#include "platform/PlatformRenderer.h"

namespace qbpdf {

class FileBytes;

// Renderer bytes over a file read where it is used (FileBytes): the renderer makes each range
// readable before reading it, so drawing the first page of a large file reads only what that
// page needs. Bytes held in memory are passed as they are. Any thread.
class FileRendererBytes : public PlatformRendererBytes
{
public:
    // What the renderer reads for `bytes`: read on demand when a file stands behind them.
    static std::shared_ptr<PlatformRendererBytes> of(const std::shared_ptr<const QByteArray> &bytes);

    FileRendererBytes(std::shared_ptr<const QByteArray> bytes, FileBytes &file);
    qsizetype readableEnd(qsizetype offset) override;

private:
    // Keeps the file open.
    const std::shared_ptr<const QByteArray> m_source;
    FileBytes &m_file;
};

} // namespace qbpdf
