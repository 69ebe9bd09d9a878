#pragma once

#include "writer/QBPDFDataWriter.h"

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QByteArray>
#include <vector>

namespace qbpdf {

// The writer's sink for bytes joined later, perhaps on another thread: what is appended is kept
// in parts, and data that lies in shared bytes already (a copied stream's data) is kept as a
// view into them instead of being copied. The thread that writes then hands the joining, and
// the fresh memory it touches, to the thread that stores the bytes. One thread appends; once
// nothing is appended any more, joined() may run on any thread, any number of times.
class ChunkedDataWriter : public QBPDFDataWriter
{
public:
    void appendData(QByteArrayView data) override;
    void appendShared(const QBPDFSharedBytes &bytes, QByteArrayView data) override;
    // Every byte appended, in order, in one buffer.
    QByteArray joined() const;

private:
    // A run of bytes that lies in one of the sink's own chunks (`shared` null) or in shared bytes.
    struct Piece
    {
        QBPDFSharedBytes shared;
        QByteArrayView view;
    };

    // The sink's own bytes, in chunks that never grow past their first capacity, so that a
    // piece's view into one stays valid.
    std::vector<QByteArray> m_chunks;
    std::vector<Piece> m_pieces;
};

}
