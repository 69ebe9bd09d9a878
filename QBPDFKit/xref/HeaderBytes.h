#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <vector>

namespace qbpdf {

class FileBytes;

// The few bytes at the offsets of many objects (their "N G obj" headers), read without loading
// them into a file read on demand: a small buffer is filled again from the file as the offsets
// move on, so checking every object of a large file leaves none of its bytes resident.
class HeaderBytes
{
public:
    explicit HeaderBytes(const QBPDFSharedBytes &data);

    // Objects listed in file order share one read of this many bytes.
    static constexpr qsizetype kChunkSize = 16 * 1024;

    // The bytes from `offset` on: `length` of them, fewer at the end of the data. When they are
    // not at hand, `readLength` bytes from `offset` on are read (at least `length`), for the
    // calls that follow to be served from them.
    QByteArrayView at(qsizetype offset, qsizetype length, qsizetype readLength = kChunkSize)
    {
        const QByteArrayView bytes = bytesAt(offset, length, readLength);
        checkReads();
        return bytes;
    }

    // Calls visit(i, bytes) for each of `offsets` in order, with at(offsets[i], length). A read
    // from one offset reaches the last of the offsets after it that a chunk holds, and not the
    // bytes past that one's: a large object after the last header is not copied. Whether the file
    // changed since it was opened is looked at once, after the last visit (a look per read costs
    // as much as the read): a change then throws FolvexParseFailure.
    template<typename Visit>
    void visitEach(const std::vector<qsizetype> &offsets, qsizetype length, Visit &&visit)
    {
        size_t reached = 0;
        for (size_t i = 0; i < offsets.size(); ++i) {
            if (i >= reached) {
                reached = i + 1;
                while (reached < offsets.size() && offsets[reached] >= offsets[i] && offsets[reached] - offsets[i] <= kChunkSize - length)
                    ++reached;
            }
            visit(i, bytesAt(offsets[i], length, offsets[reached - 1] - offsets[i] + length));
        }
        checkReads();
    }

private:
    // at() without the look at the file after a read.
    QByteArrayView bytesAt(qsizetype offset, qsizetype length, qsizetype readLength);
    // Throws when the file changed since it was opened, if anything was read since the last look.
    void checkReads();

    QBPDFSharedBytes m_data;
    FileBytes *m_file;
    QByteArray m_scratch;
    QByteArrayView m_chunk;
    qsizetype m_chunkStart = 0;
    bool m_readSinceCheck = false;
};

}
