#include "codecs/QBPDFZlib.h"

#include <zlib.h>

#include <limits>

namespace {
// zlib counts in 32-bit unsigned integers; larger buffers are never handed to a one-shot call.
bool fitsZlib(qsizetype size)
{
    return size >= 0 && quint64(size) <= std::numeric_limits<uInt>::max();
}

void attachBuffers(z_stream &stream, std::span<char> destination, QByteArrayView source)
{
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(source.data()));
    stream.avail_in = uInt(source.size());
    stream.next_out = reinterpret_cast<Bytef *>(destination.data());
    stream.avail_out = uInt(destination.size());
}

// Sets up compressing `size` bytes. A small input gets a window and hash table just large
// enough for it: clearing zlib's full 32 KB window and 64 KB table costs more than compressing
// a few hundred bytes, and many streams are that small. Inputs over 16 KB take zlib's defaults.
int startDeflate(z_stream &stream, qsizetype size)
{
    int windowBits = 15;
    while (windowBits > 9 && (qsizetype(1) << (windowBits - 1)) >= size)
        --windowBits;
    const int memoryLevel = windowBits - 7;
    return deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, memoryLevel, Z_DEFAULT_STRATEGY);
}

// Compresses `source` whole into `destination` with a stream set up by startDeflate, and ends it.
int finishDeflate(z_stream &stream, std::span<char> destination, qsizetype &destinationLength, QByteArrayView source)
{
    attachBuffers(stream, destination, source);
    const int status = deflate(&stream, Z_FINISH);
    const qsizetype produced = qsizetype(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        return status == Z_OK ? Z_BUF_ERROR : status;
    destinationLength = produced;
    return Z_OK;
}
}

int QBPDFDeflate(std::span<char> destination, qsizetype &destinationLength, QByteArrayView source)
{
    if (!fitsZlib(source.size()) || !fitsZlib(qsizetype(destination.size())))
        return Z_BUF_ERROR;
    z_stream stream{};
    int status = startDeflate(stream, source.size());
    // A destination sized for the full window may be short for a smaller one.
    if (status == Z_OK && deflateBound(&stream, uLong(source.size())) > uLong(destination.size())) {
        deflateEnd(&stream);
        status = deflateInit(&stream, Z_DEFAULT_COMPRESSION);
    }
    if (status != Z_OK)
        return status;
    return finishDeflate(stream, destination, destinationLength, source);
}

int QBPDFInflate(std::span<char> destination, qsizetype &destinationLength, QByteArrayView source)
{
    if (!fitsZlib(source.size()) || !fitsZlib(qsizetype(destination.size())))
        return Z_BUF_ERROR;
    z_stream stream{};
    int status = inflateInit(&stream);
    if (status != Z_OK)
        return status;
    attachBuffers(stream, destination, source);
    status = inflate(&stream, Z_FINISH);
    const bool truncated = status == Z_BUF_ERROR && stream.avail_in == 0 && stream.avail_out > 0;
    const qsizetype produced = qsizetype(stream.total_out);
    inflateEnd(&stream);
    if (status != Z_STREAM_END && !truncated)
        return status;
    destinationLength = produced;
    return Z_OK;
}

QByteArray qbpdf::deflateData(QByteArrayView plain)
{
    if (!fitsZlib(plain.size()))
        return {};
    z_stream stream{};
    if (startDeflate(stream, plain.size()) != Z_OK)
        return {};
    // The bound always holds the whole stream, so the output is never cut short.
    const uLong bound = deflateBound(&stream, uLong(plain.size()));
    if (!fitsZlib(qsizetype(bound))) {
        deflateEnd(&stream);
        return {};
    }
    QByteArray compressed(qsizetype(bound), Qt::Uninitialized);
    qsizetype produced = 0;
    if (finishDeflate(stream, std::span<char>(compressed.data(), compressed.size()), produced, plain) != Z_OK)
        return {};
    compressed.truncate(produced);
    return compressed;
}
