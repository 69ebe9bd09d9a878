/*
 * Serves short reads at many offsets, either straight from bytes in memory or, for a backing file,
 * from one chunk that is replaced when a request falls outside it.
 */
#include "xref/HeaderBytes.h"

#include "support/FileBytes.h"

#include <algorithm>

namespace qbpdf {

HeaderBytes::HeaderBytes(const QBPDFSharedBytes &data) : m_data(data), m_file(FileBytes::backing(data))
{
}

QByteArrayView HeaderBytes::bytesAt(qsizetype offset, qsizetype length, qsizetype readLength)
{
    const QByteArrayView whole = m_data ? QByteArrayView(*m_data) : QByteArrayView();
    if (offset < 0 || offset >= whole.size())
        return {};
    length = std::min(length, whole.size() - offset);
    if (!m_file)
        return whole.sliced(offset, length);
    // The whole range must fit: with 16384 bytes held from 1000, 256 bytes at 17300 end past 17384
    // and cause a new read.
    const bool inChunk = offset >= m_chunkStart && offset + length <= m_chunkStart + m_chunk.size();
    if (!inChunk) {
        m_chunkStart = offset;
        m_chunk = m_file->readUnloaded(offset, std::max(readLength, length), m_scratch, true);
        m_readSinceCheck = true;
    }
    return m_chunk.sliced(offset - m_chunkStart, length);
}

void HeaderBytes::checkReads()
{
    if (!m_readSinceCheck)
        return;
    m_readSinceCheck = false;
    m_file->checkUnchanged();
}

}
