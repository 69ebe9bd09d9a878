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
}

int QBPDFDeflate(std::span<char> destination, qsizetype &destinationLength, QByteArrayView source)
{
    if (!fitsZlib(source.size()) || !fitsZlib(qsizetype(destination.size())))
        return Z_BUF_ERROR;
    z_stream stream{};
    int status = deflateInit(&stream, Z_DEFAULT_COMPRESSION);
    if (status != Z_OK)
        return status;
    attachBuffers(stream, destination, source);
    status = deflate(&stream, Z_FINISH);
    const qsizetype produced = qsizetype(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        return status == Z_OK ? Z_BUF_ERROR : status;
    destinationLength = produced;
    return Z_OK;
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
    // compressBound always holds the whole stream, so the output is never cut short.
    QByteArray compressed(qsizetype(compressBound(uLong(plain.size()))), Qt::Uninitialized);
    qsizetype produced = 0;
    if (QBPDFDeflate(std::span<char>(compressed.data(), compressed.size()), produced, plain) != Z_OK)
        return {};
    compressed.truncate(produced);
    return compressed;
}
