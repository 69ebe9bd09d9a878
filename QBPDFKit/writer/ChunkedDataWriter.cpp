/*
 * Keeps appended bytes as an ordered list of views, into its own chunks or into shared buffers,
 * and copies them into one buffer only when they are joined.
 */
#include "writer/ChunkedDataWriter.h"

#include <algorithm>

namespace qbpdf {

namespace {
// The size of the sink's own chunks: large enough that they are few.
constexpr qsizetype kOwnPartSize = qsizetype(1) << 20;
}

void ChunkedDataWriter::appendData(QByteArrayView data)
{
    QBPDFDataWriter::appendData(data);
    if (data.isEmpty())
        return;
    // A chunk is filled no further than its capacity, as moving its memory would leave earlier
    // views dangling: with 1,048,000 bytes in a capacity of 1,048,576, another 1,000 open a new
    // chunk.
    if (m_chunks.empty() || m_chunks.back().size() + data.size() > m_chunks.back().capacity()) {
        m_chunks.emplace_back();
        m_chunks.back().reserve(std::max(kOwnPartSize, data.size()));
    }
    QByteArray &chunk = m_chunks.back();
    const char *start = chunk.constData() + chunk.size();
    chunk.append(data);
    // Bytes right after the last piece's own bytes lengthen it.
    if (!m_pieces.empty() && !m_pieces.back().shared && m_pieces.back().view.constData() + m_pieces.back().view.size() == start)
        m_pieces.back().view = QByteArrayView(m_pieces.back().view.constData(), m_pieces.back().view.size() + data.size());
    else
        m_pieces.push_back({nullptr, QByteArrayView(start, data.size())});
}

void ChunkedDataWriter::appendShared(const QBPDFSharedBytes &bytes, QByteArrayView data)
{
    QBPDFDataWriter::appendData(data);
    // The piece holds `bytes` beside the view, so the viewed memory lives as long as the piece.
    if (!data.isEmpty())
        m_pieces.push_back({bytes, data});
}

QByteArray ChunkedDataWriter::joined() const
{
    QByteArray bytes;
    bytes.reserve(qsizetype(length()));
    for (const Piece &piece : m_pieces)
        bytes.append(piece.view);
    return bytes;
}

}
