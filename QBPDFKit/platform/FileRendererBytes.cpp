#include "platform/FileRendererBytes.h"

#include <QBPDFKit/support/QBPDFException.h>
#include "support/FileBytes.h"

namespace qbpdf {

std::shared_ptr<PlatformRendererBytes> FileRendererBytes::of(const std::shared_ptr<const QByteArray> &bytes)
{
    if (!bytes)
        return std::make_shared<PlatformRendererBytes>(QByteArray());
    if (FileBytes *file = FileBytes::backing(bytes))
        return std::make_shared<FileRendererBytes>(bytes, *file);
    return std::make_shared<PlatformRendererBytes>(*bytes);
}

FileRendererBytes::FileRendererBytes(std::shared_ptr<const QByteArray> bytes, FileBytes &file)
    : PlatformRendererBytes(*bytes), m_source(std::move(bytes)), m_file(file)
{
    // The renderer reads loaded ranges in place for as long as it likes.
    m_file.keepLoadedRanges();
}

qsizetype FileRendererBytes::readableEnd(qsizetype offset)
{
    const qsizetype end = m_file.pieceEnd(offset);
    try {
        m_file.loadRange(offset, end - offset);
    } catch (const NamedException &) {
        // The file changed since it was opened: what the renderer has not read yet is gone.
        return offset;
    }
    return end;
}

} // namespace qbpdf
